#include "engine/ui/LiveLabels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace engine {
namespace {

std::vector<std::string> Texts(Engine& engine) {
    std::vector<std::string> texts;
    LiveLabels::Of(engine).ForEach([&](Label& label) { texts.push_back(label.Text()); });
    return texts;
}

Label& AddLabel(GameObject& object, const std::string& text) {
    Label& label = object.AddComponent<Label>();
    label.SetText(text);
    return label;
}

// The engine's labels in the order they were put on objects, inactive ones included;
// a copy is a label of its own, and a destroyed label or object leaves the list.
TEST(LiveLabels, HoldEveryLabelOnTheEnginesObjectsUntilItGoes) {
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    GameObject& first = harness->CreateObject("First");
    AddLabel(first, "a");
    GameObject& hidden = first.CreateChild("Hidden");
    hidden.SetActive(false);
    AddLabel(hidden, "b");
    hidden.AddComponent<Image>();
    GameObject& second = harness->CreateObject("Second");
    Label& doomed = AddLabel(second, "c");
    EXPECT_EQ(Texts(engine), (std::vector<std::string>{"a", "b", "c"}));

    GameObject* copy = engine.Instantiate(first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Texts(engine), (std::vector<std::string>{"a", "b", "c", "a", "b"}));

    engine.Destroy(&doomed);
    engine.Destroy(copy);
    harness.Step();
    EXPECT_EQ(Texts(engine), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(LiveLabels::Of(engine).Count(), 2u);
}

// The engine's services go before its last objects; labels then outlive their list.
TEST(LiveLabels, LabelsThatOutliveTheirListForgetIt) {
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    GameObject& object = harness->CreateObject("Object");
    AddLabel(object, "kept");
    Label& doomed = AddLabel(object, "doomed");
    ASSERT_TRUE(engine.Services().Remove<LiveLabels>());
    engine.Destroy(&doomed);
    harness.Step();
    AddLabel(object, "later");
    EXPECT_EQ(Texts(engine), std::vector<std::string>{"later"});
}

}  // namespace
}  // namespace engine
