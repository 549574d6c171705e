#pragma once

// The battle's panels on one screen canvas of the 1080 x 1920 reference, over the
// command queue on a scripted transport (every POST waits for the test's answer), the
// fixture profile and tables with the turn and continue tuning a test asks for, and the
// tracked actions recorded as "action|trigger|type".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "json/Json.h"
#include "json/Value.h"
#include "shell/LocKit.h"
#include "shell/QueueRig.h"
#include "shell/SceneTable.h"

namespace battlepanels {

struct Tuning {
    double secondsPerTurn = 10.0;
    double continueBaseGems = 10.0;
    double continueMultiplier = 2.0;
    // Further changes to the tables, when given.
    std::function<void(json::Value&)> editTables;
};

class PanelsRig : public shell::testing::QueueRig {
public:
    explicit PanelsRig(const Tuning& tuning = {}) {
        json::Value tables = data::testing::FixtureTables();
        json::Value gameplay = tables["Gameplay"];
        for (const auto& [name, value] : std::vector<std::pair<const char*, double>>{
                 {"k_pvpSecondsPerTurn", tuning.secondsPerTurn},
                 {"k_continueBaseGems", tuning.continueBaseGems},
                 {"k_continueMultiplier", tuning.continueMultiplier}}) {
            gameplay.Set(name, json::Value::MakeObject({{"Value", json::Value(value)}, {"Pollo", json::Value(value)}}));
        }
        tables.Set("Gameplay", gameplay);
        if (tuning.editTables) tuning.editTables(tables);
        data::PropsData::Instance().Reset();
        const json::Result loaded = data::PropsData::Instance().LoadProps(json::Write(tables));
        EXPECT_TRUE(loaded) << loaded.Message();

        EXPECT_TRUE(shell::LocKit::Instance().LoadLocKit(shell::testing::ReadFixture("tables/texts_en.json")));
        Engine().MakeCurrent();
        engine::Scene& scene = *Harness()->Scenes().ActiveScene();
        canvas = &scene.CreateObject("Canvas_Aliens");
        shell::SceneTable::AddCanvas(*canvas);
        canvas->AddComponent<engine::GraphicRaycaster>();
        scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    }

    engine::GameObject* canvas = nullptr;
};

}  // namespace battlepanels
