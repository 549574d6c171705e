/*
 * Checks the species catalogue against the fixture game tables: stages by level and by name,
 * evolution phases, sound names, sprites, and what a reload of the tables does to objects already
 * handed out. Tests on the shared fixture load the tables first and then ask
 * SpeciesManager::Instance for the catalogue built on them. Owned levels and sprites reach the
 * catalogue through static setters, which two small fakes fill here; tables and both sources are
 * cleared before and after such a test. Two tests need no tables and build a SpeciesManager or
 * Specie directly.
 */
#include "data/SpeciesManager.h"

#include "TablesFixture.h"
#include "data/TablesError.h"
#include "logging/Logger.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace data {
namespace {

class SpeciesCatalogue : public testing::TablesTest {};

// Plays the player's owned species from a fixed map; a species the map lacks gives no value, which
// means not owned.
class OwnedLevels : public OwnedSpeciesLevels {
public:
    explicit OwnedLevels(std::map<std::string, int, std::less<>> levels) : m_levels(std::move(levels)) {}
    std::optional<int> GetOwnedLevel(std::string_view specieName) const override {
        const auto found = m_levels.find(specieName);
        return found == m_levels.end() ? std::nullopt : std::optional<int>(found->second);
    }

private:
    // The transparent comparator std::less<> lets find take the string_view directly, without
    // building a std::string for each lookup.
    std::map<std::string, int, std::less<>> m_levels;
};

// Returns the requested atlas and sprite names, joined by a slash, as the sprite itself, so a test
// can read back which lookup the catalogue made.
class RecordingAtlas : public SpriteAtlas {
public:
    SpriteHandle FindSprite(std::string_view atlasName, std::string_view spriteName) const override {
        return std::make_shared<const std::string>(std::string(atlasName) + "/" + std::string(spriteName));
    }
};

// Use it only on non-null handles made by RecordingAtlas: the static cast does not check what the
// handle holds, and the result is dereferenced at once.
std::string SpriteName(const SpriteHandle& sprite) { return *std::static_pointer_cast<const std::string>(sprite); }

// Cindrel's stages apply from levels 1, 10 and 20 (1-based).
TEST_F(SpeciesCatalogue, StageForLevel) {
    LoadFixture();
    const auto catalogue = SpeciesManager::Instance();
    // The levels passed in count from 0, one below the table's: 8 is level 9 and still Cindrel, 9
    // is level 10 and the first to give Cindrake. Both changes of stage are tested on either side.
    const std::vector<std::pair<int, std::string>> cases = {{0, "Cindrel"},   {8, "Cindrel"},  {9, "Cindrake"},
                                                            {18, "Cindrake"}, {19, "Cindrax"}, {29, "Cindrax"}};
    for (const auto& [level, stage] : cases)
        EXPECT_EQ(catalogue->GetAlienConfig("Cindrel", level).Name, stage) << level;
    EXPECT_EQ(catalogue->GetAlienConfig("Kilnback", 29).Name, "Kilnback");
    EXPECT_THROW((void)catalogue->GetAlienConfig("Nobody", 0), TablesError);
}

TEST_F(SpeciesCatalogue, EvolutionPhaseOfOwnedSpecies) {
    LoadFixture();
    // These levels count from 0 as well, so 9 puts Cindrel in its second stage. Ghost and Tidepup
    // each lack one half, the table row or the ownership, to show that either gap gives -1.
    SpeciesManager::SetOwnedSpeciesLevels(std::make_shared<OwnedLevels>(
        std::map<std::string, int, std::less<>>{{"Cindrel", 9}, {"Kilnback", 25}, {"Ghost", 3}}));
    const auto catalogue = SpeciesManager::Instance();
    EXPECT_EQ(catalogue->GetEvolutionPhase("Cindrel"), 2);
    EXPECT_EQ(catalogue->GetEvolutionPhase("Kilnback"), 1); // one stage
    EXPECT_EQ(catalogue->GetEvolutionPhase("Tidepup"), -1); // known, not owned
    EXPECT_EQ(catalogue->GetEvolutionPhase("Ghost"), -1); // owned, not in the tables
    // A level given by the caller replaces the owned one: 8 answers phase 1 although the source
    // says 9. A level of -1 counts as the first phase here and not as unknown.
    const std::vector<std::pair<int, int>> phases = {{-1, 1}, {0, 1}, {8, 1}, {9, 2}, {18, 2}, {19, 3}};
    for (const auto& [level, phase] : phases) EXPECT_EQ(catalogue->GetEvolutionPhase("Cindrel", level), phase) << level;

    // The sound suffix asks for the phase when given -1.
    EXPECT_EQ(catalogue->GetEvolutionSoundSubstring("Cindrel", "attack", -1), "_03_Young");
    // The phase found for an unowned species is again -1, and that takes the adult suffix, as the
    // out-of-range phase 7 does in the suffix test.
    EXPECT_EQ(catalogue->GetEvolutionSoundSubstring("Tidepup", "attack", -1), "_05_Adult");
}

TEST_F(SpeciesCatalogue, EvolutionPhaseWithoutAProfileIsUnknown) {
    LoadFixture();
    // Cindrel is in the loaded tables, so the -1 comes from the missing owned-levels source alone,
    // which SetUp set to null.
    EXPECT_EQ(SpeciesManager::Instance()->GetEvolutionPhase("Cindrel"), -1);
}

TEST(SpeciesManager, EvolutionSoundSuffixes) {
    const SpeciesManager catalogue;
    // "attack" takes the odd number of its phase and other types the even one after it: phase 2
    // gives 03 or 04. The match is exact, so "Attack" counts as another type and gets 04.
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"attack", 1, "_01_Baby"},  {"defeat", 1, "_02_Baby"},  {"attack", 2, "_03_Young"},
        {"defeat", 2, "_04_Young"}, {"attack", 3, "_05_Adult"}, {"celebration", 3, "_06_Adult"},
        {"Attack", 2, "_04_Young"}, {"attack", 7, "_05_Adult"}};
    for (const auto& [type, phase, suffix] : cases)
        EXPECT_EQ(catalogue.GetEvolutionSoundSubstring("Safir", type, phase), suffix) << type << " " << phase;
}

TEST_F(SpeciesCatalogue, SoundStemsByExactAction) {
    LoadFixture();
    const auto catalogue = SpeciesManager::Instance();
    EXPECT_EQ(catalogue->GetRace("Cindrel", "attack"), "Cindrel_Attack");
    EXPECT_EQ(catalogue->GetRace("Cindrel", "celebration"), "Cindrel_Celebration");
    EXPECT_EQ(catalogue->GetRace("Cindrel", "defeat"), "Cindrel_Defeat");
    // A known species with an unmatched action gives an empty stem, while an unknown species
    // throws.
    EXPECT_EQ(catalogue->GetRace("Cindrel", "Attack"), "");
    EXPECT_THROW((void)catalogue->GetRace("Nobody", "attack"), TablesError);
}

TEST(Specie, TextsAreComparedExactly) {
    struct Case {
        std::string color, ulti;
        board::ElementType element;
        std::string elementName;
        battle::UltimateType ultimate;
    };
    // Text that matches nothing falls back without an error: "Red" gives the element Count, and
    // both "Heal_Area" and an empty text give AreaAttack.
    const std::vector<Case> cases = {
        {"red", "attack_multiplied_area", board::ElementType::Fire, "Fire", battle::UltimateType::AreaAttack},
        {"p", "attack_multiplied_single", board::ElementType::Shadow, "Shadow", battle::UltimateType::SingleAttack},
        {"green", "heal_area", board::ElementType::Plant, "Plant", battle::UltimateType::AreaHeal},
        {"yellow", "heal_single", board::ElementType::Light, "Light", battle::UltimateType::SingleHeal},
        {"Red", "Heal_Area", board::ElementType::Count, "Count", battle::UltimateType::AreaAttack},
        {"blue", "", board::ElementType::Water, "Water", battle::UltimateType::AreaAttack},
    };
    for (const Case& row : cases) {
        AlienInfo info;
        info.Color = row.color;
        info.Ulti = row.ulti;
        // The element and ultimate are read back from the stage, so the species needs at least one
        // for Evolutions[0] to exist.
        info.Evolutions = {{"Stage", 1, 1.0f, 0.0f, 0.0f}};
        const Specie specie(7, std::move(info));
        EXPECT_EQ(specie.ElementType, row.elementName) << row.color;
        EXPECT_EQ(specie.Evolutions[0].AlienType, row.element) << row.color;
        EXPECT_EQ(specie.Evolutions[0].UltimateType, row.ultimate) << row.ulti;
        EXPECT_EQ(specie.Evolutions[0].Cnt, 7);
    }
}

TEST_F(SpeciesCatalogue, StagesCarryTheSpeciesValues) {
    LoadFixture();
    const auto specie = SpeciesManager::Instance()->GetSpecie("Cindrel");
    EXPECT_EQ(specie->SpecieName, "Cindrel");
    EXPECT_EQ(specie->ElementType, "Fire");
    EXPECT_EQ(specie->Stars, "2");
    // The species and its stages hold this value separately: 0 here, 100 on the second stage
    // below.
    EXPECT_EQ(specie->UltiValue, 0);
    ASSERT_EQ(specie->Evolutions.size(), 3u);
    const AlienConfig& second = specie->Evolutions[1];
    EXPECT_EQ(second.Cnt, 1);
    EXPECT_EQ(second.Name, "Cindrake");
    EXPECT_EQ(second.AlienNameId, "Cindrake");
    EXPECT_EQ(second.LevelEvolve, 10);
    EXPECT_EQ(second.Scale, 0.95f);
    EXPECT_EQ(second.UltiValue, 100);
    EXPECT_EQ(second.UltiFx, "FX_Ulti_Fire_Attack");
    EXPECT_EQ(second.Stats.size(), 30u);
    EXPECT_EQ(second.Stats, specie->Evolutions[0].Stats);
}

TEST_F(SpeciesCatalogue, StageByName) {
    LoadFixture();
    const auto catalogue = SpeciesManager::Instance();
    // Capture starts before the first lookup, so the check for an empty log proves that a
    // successful search reports nothing.
    logging::ScopedLogCapture log;
    EXPECT_EQ(catalogue->GetAlienConfigByName("Cindrel", "Cindrax").LevelEvolve, 20);
    EXPECT_TRUE(log.Entries().empty());
    // A stage name in the wrong case is not found; the lookup then falls back to the first stage
    // and logs one error instead of throwing. Only an unknown species throws.
    EXPECT_EQ(catalogue->GetAlienConfigByName("Cindrel", "cindrax").Name, "Cindrel");
    EXPECT_EQ(log.Entries(),
              (std::vector<logging::LogEntry>{
                  {logging::LogLevel::Error,
                   "THE ALIEN NAME IS NOT FOUND IN THE CONFIG LIST,  CHECK THAT THE NAMES ARE CORRECTLY SET "
                   "AT THE CONFIGS OR AT THE ALIEN MODEL"}}));
    EXPECT_THROW((void)catalogue->GetAlienConfigByName("Nobody", "Cindrax"), TablesError);
}

TEST_F(SpeciesCatalogue, CatalogueListsEverySpeciesInTableOrder) {
    LoadFixture();
    const auto names = SpeciesManager::Instance()->GetAllSpeciesNames();
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "Cindrel");
    EXPECT_EQ(names[4], "Tidepup");
    EXPECT_EQ(names.back(), "Umbrastrix");
    EXPECT_TRUE(SpeciesManager::Instance()->SpecieExists("Tidepup"));
    EXPECT_FALSE(SpeciesManager::Instance()->SpecieExists("Tidefang")); // a stage, not a species
    EXPECT_THROW((void)SpeciesManager::Instance()->GetSpecie("tidepup"), TablesError);
}

TEST_F(SpeciesCatalogue, ASpecieOutlivesAReloadAndTheNewCatalogueHasTheNewSpecies) {
    LoadFixture();
    std::shared_ptr<const Specie> held = SpeciesManager::Instance()->GetSpecie("Cindrel");
    // A weak pointer watches the old table set without keeping it alive, so its expiry later shows
    // that the last owner is gone.
    std::weak_ptr<const GameTables> oldSet = PropsData::Instance().Tables();

    const json::Value& aliens = *testing::FixtureTables().Find("Aliens");
    json::Value renamed = *aliens.Find("1");
    json::Value stages = json::Value::MakeArray(
        {json::Value::MakeObject({{"Name", json::Value("Pyrelet")}, {"Level", json::Value(1)}})});
    // Only the stages change, yet the species is listed as Pyrelet afterwards: a species takes its
    // name from its first stage.
    renamed.Set("Evolutions", stages);
    const json::Value document =
        testing::With(testing::FixtureTables(), "Aliens", json::Value::MakeObject({{"1", renamed}}));
    ASSERT_TRUE(PropsData::Instance().LoadProps(json::Write(document)));

    EXPECT_FALSE(oldSet.expired());
    EXPECT_EQ(held->SpecieName, "Cindrel");
    EXPECT_EQ(held->Evolutions[2].Name, "Cindrax");
    const auto catalogue = SpeciesManager::Instance();
    EXPECT_FALSE(catalogue->SpecieExists("Cindrel"));
    EXPECT_TRUE(catalogue->SpecieExists("Pyrelet"));

    // The held Specie was the last owner of the old tables. If the manager or the new catalogue
    // kept a reference to them, the pointer would not expire here.
    held.reset();
    EXPECT_TRUE(oldSet.expired());
}

TEST_F(SpeciesCatalogue, SpritesComeFromTheRegisteredAtlas) {
    LoadFixture();
    const auto catalogue = SpeciesManager::Instance();
    EXPECT_EQ(catalogue->GetSpriteFromAtlas("Cindrel"), nullptr); // no presentation registered
    // The atlas is registered after the catalogue was obtained and still takes effect, so the
    // source is looked up at the time of the call.
    SpeciesManager::SetSpriteAtlas(std::make_shared<RecordingAtlas>());
    EXPECT_EQ(SpriteName(catalogue->GetSpriteFromAtlas("Cindrel")), "ATLAS_Poses/Cindrel");
    // The expected name contains Seedela and not the species name passed in; it must match letter
    // for letter, "Bublle" included.
    EXPECT_EQ(SpriteName(catalogue->GetAlienBubble("Fruidela", 12)), "ATLAS_Bubbles/CHAR_Seedela_Plant_Evo2_Bublle");
    EXPECT_THROW((void)catalogue->GetAlienBubble("Cindrel", 0), TablesError); // the artwork has no bubble for it
}

} // namespace
} // namespace data
