/*
 * Checks a pool that keeps copies of a template under one container object and hands out inactive
 * ones. A pool may be filled when it is built; GetObjectFromPool then looks for a free copy,
 * activates it or makes another. The caller gives a copy back by deactivating its object, so
 * activity is the only sign of use, and the container's child count shows whether the pool grew.
 */
#include "shell/PoolObjectList.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/testing/TestHarness.h"
#include "logging/Logger.h"

namespace shell::pooltest {

// Lives in a named namespace because the container's name includes the component's full type name,
// which the tests compare as text.
class FloatingText : public engine::Component {};

}  // namespace shell::pooltest

namespace shell {
namespace {

using pooltest::FloatingText;
using Pool = PoolObjectList<FloatingText>;

class PoolObjectListTest : public ::testing::Test {
protected:
    std::shared_ptr<const engine::ObjectTemplate> m_template = std::make_shared<engine::ObjectTemplate>(
        "FloatingText", [](engine::GameObject& root) { root.AddComponent<FloatingText>(); });
    engine::TestHarness m_harness;
};

TEST_F(PoolObjectListTest, ContainerIsNamedAfterTheFullTypeNameAndPlacedUnderTheParent) {
    engine::GameObject& parent = m_harness->CreateObject("Board");
    // The parent is scaled by 2 to show that the container keeps its own local scale of 1 below
    // it.
    parent.SetLocalScale({2.f, 2.f, 2.f});
    Pool underParent(m_harness.GetEngine(), m_template, &parent, 2);
    Pool atRoot(m_harness.GetEngine(), m_template, nullptr, 1);

    engine::GameObject* container = underParent.GetContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->Name(), "Containershell.pooltest.FloatingText");
    EXPECT_EQ(container->Parent(), &parent);
    EXPECT_EQ(container->LocalScale(), (engine::Vector3{1.f, 1.f, 1.f}));
    EXPECT_EQ(container->ChildCount(), 2u);
    EXPECT_FALSE(container->Child(0)->ActiveSelf());

    EXPECT_EQ(atRoot.GetContainer()->Parent(), nullptr);
    EXPECT_EQ(&atRoot.GetContainer()->GetScene(), m_harness->Scenes().ActiveScene());
}

// The first two requests find nothing free and each add a copy. Once the first is deactivated, the
// third request returns it and the count stays at 2.
TEST_F(PoolObjectListTest, EmptyPoolGrowsOnDemandAndNeverShrinks) {
    Pool pool(m_harness.GetEngine(), m_template, nullptr, 0);
    engine::GameObject& container = *pool.GetContainer();
    EXPECT_EQ(container.ChildCount(), 0u);

    FloatingText* first = pool.GetObjectFromPool();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetGameObject().ActiveInHierarchy());
    FloatingText* second = pool.GetObjectFromPool();
    EXPECT_NE(second, first);
    EXPECT_EQ(container.ChildCount(), 2u);

    first->GetGameObject().SetActive(false);
    EXPECT_EQ(pool.GetObjectFromPool(), first);
    EXPECT_EQ(container.ChildCount(), 2u);
}

// Below an inactive container no copy is active in the hierarchy, so the first one still looks
// free after it was handed out. Callers then share one object.
TEST_F(PoolObjectListTest, InactiveContainerHandsOutTheFirstCopyEachTime) {
    Pool pool(m_harness.GetEngine(), m_template, nullptr, 2);
    pool.GetContainer()->SetActive(false);
    FloatingText* first = pool.GetObjectFromPool();
    EXPECT_EQ(pool.GetObjectFromPool(), first);
    EXPECT_EQ(pool.GetObjectFromPool(), first);
    EXPECT_EQ(pool.GetContainer()->ChildCount(), 2u);
}

// A copy without the component cannot be handed out, so the caller gets null and must check for
// it; the log names the pool and the type.
TEST_F(PoolObjectListTest, TemplateWithoutTheComponentMakesNoCopy) {
    logging::ScopedLogCapture log;
    Pool pool(m_harness.GetEngine(), std::make_shared<engine::ObjectTemplate>("Empty", nullptr), nullptr, 0);
    EXPECT_EQ(pool.GetObjectFromPool(), nullptr);
    EXPECT_TRUE(log.Contains("Pool 'Containershell.pooltest.FloatingText': the template has no shell.pooltest.FloatingText"));
}

TEST_F(PoolObjectListTest, DestroyPoolTakesTheCopiesWithIt) {
    Pool pool(m_harness.GetEngine(), m_template, nullptr, 3);
    // A Ref notices the destruction, which a plain pointer could not. The step after DestroyPool
    // gives the destruction time to take effect.
    const engine::Ref<FloatingText> copy(pool.GetObjectFromPool());
    pool.DestroyPool();
    m_harness.Step();
    EXPECT_EQ(pool.GetContainer(), nullptr);
    EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace shell
