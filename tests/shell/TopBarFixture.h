/*
 * Fills the process-wide data that the top bar reads, for the lifetime of one object, and offers a
 * helper for the canvas to build the bar on. The constructor loads the tables, then resets the
 * progress controller, pins its clock and gives it a profile; the destructor resets both holders.
 * Two worlds alive at once would overwrite each other's data.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverFixture.h"
#include "data/PropsData.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "shell/SceneTable.h"
#include "shell/TopBarManager.h"
#include "json/Json.h"

namespace shell::testing {

// The fixture tables (levels from 0 XP, 100, 260, 480, ... with 20, 21, 22, ...
// lives; 20 minutes a life), a fixed server time and a current profile, with
// the process-wide holders put back afterwards.
class TopBarWorld {
public:
    // 2024-03-01T10:00:00Z.
    static constexpr std::int64_t k_now = 1709287200;

    // A value for livesEvery replaces the minutes a life in the tables before they are loaded.
    explicit TopBarWorld(std::optional<double> livesEvery = std::nullopt) {
        data::PropsData::Instance().Reset();
        json::Value tables = data::testing::FixtureTables();
        if (livesEvery) tables = data::testing::TablesWithGameplay(tables, "k_livesEvery", *livesEvery);
        const json::Result loaded = data::PropsData::Instance().LoadProps(json::Write(tables));
        EXPECT_TRUE(loaded) << loaded.Message();
        data::PlayerProgressController::Instance().Reset();
        // The device clock counts milliseconds, k_now seconds.
        data::PlayerProgressController::Instance().SetDeviceClock([] { return k_now * 1000; });
        profile = std::make_shared<data::ProfileData>();
        profile->XP = 50;
        profile->Food = 4620;
        profile->Gems = 85;
        profile->Energy = data::GameProperty(k_now, 20);
        data::PlayerProgressController::Instance().SetProfileData(profile);
    }
    ~TopBarWorld() {
        data::PlayerProgressController::Instance().Reset();
        data::PropsData::Instance().Reset();
    }
    // A copy's destructor would empty the holders while the first world is still in use.
    TopBarWorld(const TopBarWorld&) = delete;
    TopBarWorld& operator=(const TopBarWorld&) = delete;

    // Shared with the controller, so a test can change it in place and the next redraw from the
    // current profile sees it.
    std::shared_ptr<data::ProfileData> profile;
};

// A screen-space canvas on the 1080 x 1920 reference that takes touches.
inline engine::GameObject& AddMenuCanvas(engine::GameObject& object) {
    SceneTable::AddCanvas(object);
    object.AddComponent<engine::GraphicRaycaster>();
    return object;
}

}  // namespace shell::testing
