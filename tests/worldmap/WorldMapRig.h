/*
 * Feeds one list of node counts into both the tables and the profile, so the two agree on how long
 * each world is. WorldMapRig loads the tables first, then the profile, then builds the map from
 * them, with two hooks for tests that must change something in between: editTables before loading
 * and beforeBuild just ahead of the build. Because it resets shared holders on the way in and out,
 * only one rig may be alive at a time.
 */
#pragma once

// A "WorldMap"-like scene with the world map alone, on game tables whose worlds have
// the node counts a test asks for, and a current profile; the process-wide holders
// are put back afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/MatchSetupData.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/WorldMapBuilder.h"
#include "modes/WorldScreen.h"
#include "shell/LocKit.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"

namespace modes::testing {

// Game tables whose world w (from 1) has nodeCounts[w - 1] nodes, playing the fixture
// levels 1, 2, 3 ... in turn; with `gameplay` values replaced.
inline json::Value TablesWithWorlds(const std::vector<int>& nodeCounts,
                                    const std::vector<std::pair<std::string, double>>& gameplay = {}) {
    json::Value tables = data::testing::FixtureTables();
    json::Value worlds = json::Value::MakeObject();
    // Runs on across worlds instead of restarting. With counts 12 and 15, world 2 starts at level
    // 13, and its node 13 is the 25th overall and wraps back to level 1.
    int level = 0;
    for (std::size_t w = 0; w < nodeCounts.size(); ++w) {
        json::Value nodes = json::Value::MakeObject();
        for (int n = 1; n <= nodeCounts[w]; ++n) {
            nodes.Set(std::to_string(n), json::Value::MakeObject({{"Level", json::Value(level % 24 + 1)}}));
            ++level;
        }
        // Every world carries the same name key, so tests see one title on all of them.
        worlds.Set(std::to_string(w + 1),
                   json::Value::MakeObject({{"Nodes", nodes}, {"WorldName", json::Value("world_1_name")}}));
    }
    tables.Set("Worlds", worlds);
    // Starts from the fixture's values and replaces only the names given, so the others keep their
    // fixture numbers. Each replacement writes the same number under both keys.
    json::Value values = tables["Gameplay"];
    for (const auto& [name, value] : gameplay) {
        values.Set(name, json::Value::MakeObject({{"Value", json::Value(value)}, {"Pollo", json::Value(value)}}));
    }
    tables.Set("Gameplay", values);
    return tables;
}

// A profile that has reached `node` of `world`, every earlier node held with `stars`.
inline std::shared_ptr<data::ProfileData> ProfileAt(const std::vector<int>& nodeCounts, int world, int node,
                                                    int stars = 1) {
    // The optional members must be emplaced before they are dereferenced below.
    auto profile = std::make_shared<data::ProfileData>();
    profile->Energy = data::GameProperty(0, 20);
    profile->TitanLife = data::GameProperty(0, 5);
    // One creature in squad 1.
    profile->Squads.emplace();
    (*profile->Squads)[1][0] = "Cindrel";
    profile->SpeciesDeck.emplace();
    (*profile->SpeciesDeck)["Cindrel"] = 0;
    profile->SpeciesProgressDeck.emplace();
    (*profile->SpeciesProgressDeck)["Cindrel"] = data::SpecieProgress{};
    profile->NodesStatus.emplace();
    for (int w = 1; w <= world; ++w) {
        // Earlier worlds are filled to their full count, the current one only up to the given
        // node, which itself gets 0 stars. For counts {4, 4, 4}, world 3, node 2: eight nodes with
        // stars, then node 1 with stars and node 2 with none. The node isn't checked against the
        // world's count.
        const int last = w == world ? node : nodeCounts[static_cast<std::size_t>(w) - 1];
        for (int n = 1; n <= last; ++n) (*profile->NodesStatus)[w].Nodes[n] = data::NodeData(n == last && w == world ? 0 : stars);
    }
    return profile;
}

class WorldMapRig {
public:
    WorldMapRig(const std::vector<int>& nodeCounts, std::shared_ptr<data::ProfileData> profile,
                const std::vector<std::pair<std::string, double>>& gameplay = {},
                const std::function<void()>& beforeBuild = {},
                const std::function<void(json::Value&)>& editTables = {}) {
        data::PropsData::Instance().Reset();
        json::Value tables = TablesWithWorlds(nodeCounts, gameplay);
        // Runs last, so a test can also override the worlds and gameplay values set above.
        if (editTables) editTables(tables);
        // The tables are written out as text and read back through LoadProps, so a table it can't
        // load fails the test here.
        const json::Result loaded = data::PropsData::Instance().LoadProps(json::Write(tables));
        EXPECT_TRUE(loaded) << loaded.Message();
        EXPECT_TRUE(shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json")));
        data::PlayerProgressController::Instance().Reset();
        data::PlayerProgressController::Instance().SetProfileData(std::move(profile));
        battle::MatchSetupData::Instance().ResetForTests();
        GameSceneBackgrounds::Register(harness->Resources());
        engine::Scene& scene = *harness->Scenes().ActiveScene();
        engine::GameObject& root = scene.CreateObject("WorldMapRoot");
        engine::GameObject& canvas = root.CreateChild("Canvas");
        shell::SceneTable::AddCanvas(canvas);
        canvas.AddComponent<engine::GraphicRaycaster>();
        scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        // Data, canvas and event system exist by now but the screen doesn't, so whatever is set
        // here is already in place when the map is built.
        if (beforeBuild) beforeBuild();
        screen = &WorldMapBuilder::Build(canvas);
        // Gives the new screen two frames before the test looks at it.
        harness.RunFrames(2);
    }
    // Runs before the members are destroyed, so the holders are already cleared when the harness
    // and its scene go.
    ~WorldMapRig() {
        battle::MatchSetupData::Instance().ResetForTests();
        data::PlayerProgressController::Instance().Reset();
        data::PropsData::Instance().Reset();
    }
    WorldMapRig(const WorldMapRig&) = delete;
    WorldMapRig& operator=(const WorldMapRig&) = delete;

    // Declared ahead of the harness, so it captures from before the harness exists until after it
    // is gone.
    logging::ScopedLogCapture log;
    engine::TestHarness harness;
    // Points into the harness's scene and is valid only as long as the rig.
    WorldScreen* screen = nullptr;
};

}  // namespace modes::testing
