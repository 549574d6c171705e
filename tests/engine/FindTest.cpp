/*
 * Checks the searches for objects and components: by name, path, tag and component type across the
 * loaded scenes, and by component type within one subtree. The fixture loads two scenes with the
 * same Canvas/Panel/Button branch, one of them switched off, and adds a persistent branch, so each
 * search has to choose by active state and order. The tests then compare what is found with the
 * scene pointers the fixture saved.
 */
#include <gtest/gtest.h>

#include "engine/testing/TestHarness.h"
#include "EngineTestSupport.h"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Scene;
using engine::TestHarness;
using enginetest::Scripted;

// Carries no data; it exists as a type to search for.
struct Marker : engine::Component {};

// Scene "Menu": Canvas/Panel/Button (Panel inactive), Canvas/Title.
// Scene "Game": Canvas/Panel/Button (all active), tagged "Player".
// Persistent: Services/Sound.
class FindTest : public ::testing::Test {
protected:
    FindTest() {
        h->Scenes().Register("Menu", [](Scene& scene) {
            GameObject& canvas = scene.CreateObject("Canvas");
            GameObject& panel = canvas.CreateChild("Panel");
            panel.CreateChild("Button").AddComponent<Marker>();
            // Only the panel is switched off. The button under it keeps its own active flag but is
            // inactive in the hierarchy, and that is what the searches go by.
            panel.SetActive(false);
            canvas.CreateChild("Title");
        });
        h->Scenes().Register("Game", [](Scene& scene) {
            GameObject& button = scene.CreateObject("Canvas").CreateChild("Panel").CreateChild("Button");
            button.SetTag("Player");
            button.AddComponent<Marker>();
        });
        // The order of these two loads matters: "Menu" comes first, and the component search lists
        // its results in that order.
        h->Scenes().LoadSceneAsync("Menu", LoadSceneMode::Single);
        h->Scenes().LoadSceneAsync("Game", LoadSceneMode::Additive);
        // Loading is asynchronous, so the frames must run before the scenes are looked up by name
        // below.
        h.RunFrames(2);
        GameObject& services = h->CreateObject("Services");
        services.CreateChild("Sound");
        h->DontDestroyOnLoad(services);
        menu = h->Scenes().GetSceneByName("Menu");
        game = h->Scenes().GetSceneByName("Game");
    }

    TestHarness h;
    Scene* menu = nullptr;
    Scene* game = nullptr;
};

TEST_F(FindTest, ByNameTakesTheFirstActiveAcrossScenes) {
    GameObject* button = h->Find("Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(&button->GetScene(), game);  // the one in "Menu" sits under an inactive panel
    EXPECT_EQ(h->Find("Title")->GetScene().Name(), "Menu");
    EXPECT_NE(h->Find("Sound"), nullptr);  // persistent objects too
    EXPECT_EQ(h->Find("Nothing"), nullptr);
}

// A path begins at a root object and names each level. "Canvas/Button" leaves out the panel and
// "Panel/Button" begins below a root, so neither is found, while a leading slash makes no
// difference.
TEST_F(FindTest, ByPath) {
    struct Case {
        std::string path;
        bool found;
    };
    for (const Case& c : {Case{"Canvas/Panel/Button", true}, Case{"/Canvas/Title", true}, Case{"Services/Sound", true},
                          Case{"Canvas/Button", false}, Case{"Panel/Button", false}, Case{"", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(h->FindPath(c.path) != nullptr, c.found);
    }
    // From the root of "Canvas/Panel/Button" of "Menu" only the inactive branch has the button: skipped.
    EXPECT_EQ(&h->FindPath("Canvas/Panel/Button")->GetScene(), game);

    // Relative paths look at inactive objects too.
    GameObject& menuCanvas = *menu->RootObjects().front();
    // Canvas is the one root of "Menu". The path starts among its children, so its own name is
    // left out.
    ASSERT_NE(menuCanvas.FindChild("Panel/Button"), nullptr);
    EXPECT_FALSE(menuCanvas.FindChild("Panel/Button")->ActiveInHierarchy());
    EXPECT_EQ(menuCanvas.FindChild("Panel/Nope"), nullptr);
}

// An object without a set tag counts as "Untagged". The button of "Game" is missing from the six
// because it is tagged "Player", and the panel and button of "Menu" because they are inactive.
TEST_F(FindTest, ByTagAndByComponentType) {
    EXPECT_EQ(h->FindWithTag("Player"), h->Find("Button"));
    // Active ones only: Canvas and Title of "Menu", Canvas and Panel of "Game", Services and Sound.
    EXPECT_EQ(h->FindObjectsWithTag("Untagged").size(), 6u);
    EXPECT_EQ(h->FindObjectsOfType<Marker>().size(), 1u);
    const std::vector<Marker*> all = h->FindObjectsOfType<Marker>(true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(&all[0]->GetGameObject().GetScene(), menu);  // hierarchy order: scenes in load order
    EXPECT_EQ(h->FindObjectOfType<Marker>(), h->Find("Button")->GetComponent<Marker>());
}

// No frame runs after Destroy, so the button still waits for its removal, yet it is already hidden
// from each search. Even the search that includes inactive objects is left with the one marker in
// "Menu".
TEST_F(FindTest, ObjectsWaitingToBeDestroyedAreNotFound) {
    GameObject* button = h->Find("Button");
    h->Destroy(button);
    EXPECT_EQ(h->Find("Button"), nullptr);
    EXPECT_EQ(h->FindWithTag("Player"), nullptr);
    EXPECT_EQ(h->FindObjectsOfType<Marker>(true).size(), 1u);
}

// Searches down and up both begin with the object itself, and results come parent first, then
// children in order. An inactive starting object is skipped too: asking "Hidden" for its own
// component gives null unless inactive ones are included.
TEST_F(FindTest, ComponentsInChildren) {
    GameObject& root = h->CreateObject("Root");
    auto& top = root.AddComponent<Scripted>();
    GameObject& hidden = root.CreateChild("Hidden");
    auto& hiddenScripted = hidden.AddComponent<Scripted>();
    hidden.SetActive(false);
    auto& visible = root.CreateChild("Visible").AddComponent<Scripted>();
    EXPECT_EQ(root.GetComponentInChildren<Scripted>(), &top);
    EXPECT_EQ(root.GetComponentsInChildren<Scripted>(), (std::vector<Scripted*>{&top, &visible}));
    EXPECT_EQ(root.GetComponentsInChildren<Scripted>(true), (std::vector<Scripted*>{&top, &hiddenScripted, &visible}));
    EXPECT_EQ(hidden.GetComponentInChildren<Scripted>(), nullptr);
    EXPECT_EQ(hidden.GetComponentInChildren<Scripted>(true), &hiddenScripted);
    EXPECT_EQ(visible.GetComponentInParent<Scripted>(), &visible);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(true), nullptr);
}

}  // namespace
