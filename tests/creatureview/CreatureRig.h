#pragma once

#include <stdexcept>
#include <string>

#include "battle/view/CreatureTemplates.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Canvas.h"
#include "json/Json.h"

namespace battle::testing {

// The fixture tables plus two species that the artwork tables know: the
// Fire family Craby / Crabnite / Crabeon, whose second and third stages apply
// from the 1-based levels 11 and 12 (one apart), with Offset 2 x level in its
// stats, and the single-stage minion "Bug_r".
inline std::string TablesWithArtworkSpecies() {
    std::string stats;
    for (int level = 0; level <= 12; ++level) {
        if (!stats.empty()) stats += ",";
        stats += "\"" + std::to_string(level) + "\":{\"Attack\":30,\"Energy\":260,\"Mana\":8,\"UltimatePower\":140," +
                 "\"EnemyMana\":12,\"Offset\":" + std::to_string(2 * level) + ",\"Size\":1.0}";
    }
    const std::string common = R"("AttackSound":"Craby_Attack","CelebrationSound":"Craby_Celebration",
        "DefeatSound":"Craby_Defeat","Ulti":"attack_multiplied_area","Stars":"2","UltiSpeed":"ulti_speed_slow",
        "UltiValue":100,"UltiOrbs":10,"UltiFx":"FX_Ulti_Fire_Attack","Stats":{)" +
                               stats + "}";
    const std::string craby = R"({"Color":"red","Evolutions":[
        {"Name":"Craby","Level":1,"Scale":0.8,"Offset":0.5},
        {"Name":"Crabnite","Level":11,"Scale":0.95,"Offset":0.5},
        {"Name":"Crabeon","Level":12,"Scale":1.1,"Offset":0.5}],)" +
                              common + "}";
    const std::string bug = R"({"Color":"red","Evolutions":[{"Name":"Bug_r","Level":1,"Scale":0.6}],)" + common + "}";
    json::Value crabyValue;
    json::Value bugValue;
    if (!json::Read(craby, crabyValue) || !json::Read(bug, bugValue)) throw std::logic_error("bad species text");
    json::Value aliens = data::testing::FixtureTables()["Aliens"];
    aliens.Set("101", crabyValue);
    aliens.Set("102", bugValue);
    return json::Write(data::testing::With(data::testing::FixtureTables(), "Aliens", aliens));
}

// An engine with those tables loaded and the creature templates registered,
// and a creature image on a canvas to hang skeletons under.
class CreatureRig {
public:
    CreatureRig() {
        const auto loaded = data::PropsData::Instance().LoadProps(TablesWithArtworkSpecies());
        if (!loaded) throw std::runtime_error(loaded.Message());
        CreatureTemplates::Register(harness->Resources());
        engine::GameObject& canvas = harness->CreateObject("CNT_Alien");
        canvas.AddComponent<engine::Canvas>();
        canvas.UiRect();
        canvas.SetUiRectSize({100.f, 200.f});
        image = &canvas.CreateChild("IMG_Alien");
        image->UiRect();
        image->SetUiRectSize({100.f, 100.f});
    }
    ~CreatureRig() { data::PropsData::Instance().Reset(); }

    engine::TestHarness harness;
    engine::GameObject* image = nullptr;
};

}  // namespace battle::testing
