/*
 * Checks that the version component copies the application version from the splash services into
 * its label on the first frame, not on being added. The label can therefore be assigned between
 * AddComponent and RunFrames.
 */
#include "backend/VersionManager.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Label.h"
#include "shell/SplashManager.h"

namespace backend {
namespace {

TEST(VersionManager, WritesTheApplicationVersionIntoItsLabelWhenItStarts) {
    engine::TestHarness harness;
    shell::SplashManager::ServicesOf(harness.GetEngine()).applicationVersion = "2.14.3";
    engine::GameObject& object = harness->CreateObject("Version");
    engine::Label& label = object.CreateChild("Text").AddComponent<engine::Label>();
    // A text unlike the version shows at which moment the label is overwritten.
    label.SetText("v0");
    object.AddComponent<VersionManager>().m_versionText = label;
    EXPECT_EQ(label.Text(), "v0") << "not before it starts";

    harness.RunFrames(1);
    EXPECT_EQ(label.Text(), "2.14.3");
}

}  // namespace
}  // namespace backend
