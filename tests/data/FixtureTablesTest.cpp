// The fixture tables are shared by later suites and the development backend; these
// checks keep them complete and consistent when someone edits them.

#include "TablesFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace data {
namespace {

class FixtureTables : public testing::TablesTest {};

// Follows the references between tables, since a name or number that leads nowhere would otherwise
// surface much later, in a suite that happens to use it.
TEST_F(FixtureTables, AreCompleteAndConsistent) {
    // Must come first: the tables and the species catalogue below are read from the shared
    // instances it fills.
    LoadFixture();
    const auto tables = PropsData::Instance().Tables();
    const auto catalogue = SpeciesManager::Instance();

    // Every top-level table is present.
    EXPECT_EQ(testing::FixtureTables().Members().size(), 36u);

    // Counts per element the species with exactly three stages. Reading an absent element through
    // operator[] gives 0, so a missing element fails the minimum of 3 like a scarce one.
    std::map<std::string, int> threeStageByElement;
    for (const Specie& specie : tables->Species)
        if (specie.Evolutions.size() == 3) ++threeStageByElement[specie.ElementType];
    for (const std::string element : {"Fire", "Water", "Plant", "Light", "Shadow"})
        EXPECT_GE(threeStageByElement[element], 3) << element;

    // The minimum sizes leave room for additions; tests that need several worlds or nodes can rely
    // on them.
    ASSERT_GE(tables->Worlds->size(), 2u);
    for (const auto& [world, info] : *tables->Worlds) {
        EXPECT_GE(info.Nodes.size(), 10u) << world;
        for (const auto& [node, nodeInfo] : info.Nodes) {
            // A node stores its level as a number while Levels is keyed by text, so 12 is looked
            // up as "12".
            const SimpleLevelData* level = tables->Levels->FindValue(std::to_string(nodeInfo.Level));
            // An ASSERT, because level is dereferenced next.
            ASSERT_NE(level, nullptr) << world << "/" << node;
            EXPECT_FALSE(level->level.empty());
        }
    }
    // Shared by normal and quest levels, which have the same shape: rounds, then slots, then
    // creatures. A creature without a name is looked up as an empty name and so fails unless such
    // a species exists.
    const auto checkEnemies = [&](const json::OrderedMap<std::string, SimpleLevelData>& levels) {
        for (const auto& [key, level] : levels)
            for (const auto& [round, creatures] : level.level)
                for (const auto& [slot, creature] : creatures)
                    EXPECT_TRUE(catalogue->SpecieExists(creature.Name.value_or("")))
                        << key << " " << creature.Name.value_or("");
    };
    checkEnemies(*tables->Levels);
    checkEnemies(*tables->QuestsDefinitions);
    // QuestsIndex leads from a quest's nodes to level numbers, and those levels live in
    // QuestsDefinitions, not in Levels.
    for (const auto& [quest, nodes] : *tables->QuestsIndex)
        for (const auto& [node, level] : nodes)
            EXPECT_TRUE(tables->QuestsDefinitions->contains(std::to_string(level))) << quest;
    // The descriptor is the link from a live quest to its entry in QuestsIndex.
    for (const LiveOpsInfo& quest : *tables->QuestsLiveops)
        EXPECT_TRUE(tables->QuestsIndex->contains(quest.DescriptorKey()));

    for (const TitanInfo& titan : tables->Titans) EXPECT_TRUE(catalogue->SpecieExists(titan.Alien)) << titan.Alien;
    for (const auto& [element, eggs] : tables->Eggs)
        for (const auto& [species, egg] : eggs) {
            // Stops before GetSpecie's result is dereferenced for a species that does not exist.
            ASSERT_TRUE(catalogue->SpecieExists(species)) << species;
            // An egg is filed under an element, which must agree with the element of the species
            // that hatches from it.
            EXPECT_EQ(catalogue->GetSpecie(species)->ElementType, PropsData::ElementName(element)) << species;
        }
    for (const auto& [id, entry] : *tables->Pokedex) EXPECT_TRUE(catalogue->SpecieExists(entry.alien)) << id;
    for (const std::string& avatar : *tables->Avatars) EXPECT_TRUE(catalogue->SpecieExists(avatar)) << avatar;
    for (const auto& [tab, rows] : *tables->ShopOffers)
        for (const auto& [row, slots] : rows)
            for (const auto& [slot, offer] : slots) EXPECT_TRUE(tables->ShopItems->contains(offer.Item)) << offer.Item;
    // The number of upgrade costs sets the level range, so the first stage of each species needs
    // exactly as many stat rows. Adding a level means extending both.
    const std::size_t maxLevel = tables->UpgradeCosts->size();
    for (const Specie& specie : tables->Species)
        EXPECT_EQ(specie.Evolutions[0].Stats.size(), maxLevel) << specie.SpecieName;
    EXPECT_FALSE(tables->Nests->empty());
    EXPECT_FALSE(tables->Leagues->empty());
    EXPECT_FALSE(tables->Missions->empty());
    EXPECT_FALSE(tables->Popups->empty());
    EXPECT_FALSE(tables->Languages->empty());
    EXPECT_FALSE(tables->LoadingTips->empty());
}

// Gathers the text keys used by several tables and looks up each in the English texts. It reads
// the raw JSON, so no tables need to be loaded into PropsData.
TEST(FixtureTexts, CoverTheKeysTheTablesName) {
    json::Value texts;
    ASSERT_TRUE(json::Read(testing::ReadFixture("tables/texts_en.json"), texts));
    ASSERT_TRUE(texts.IsObject());
    for (const auto& [key, text] : texts.Members()) EXPECT_TRUE(text.IsString()) << key;

    const json::Value& tables = testing::FixtureTables();
    // A set, so a key used by many rows is looked up and reported once.
    std::set<std::string> keys;
    for (const auto& [world, info] : tables["Worlds"].Members()) keys.insert(info["WorldName"].Text());
    for (const auto& [id, entry] : tables["Pokedex"].Members()) keys.insert(entry["lore"].Text());
    for (const auto& [id, mission] : tables["Missions"].Members()) keys.insert(mission["LocizeId"].Text());
    for (const auto& [type, tips] : tables["LoadingTips"].Members())
        for (const json::Value& tip : tips.Items()) {
            // A tip is shown through the text table, so it is a "#" key.
            EXPECT_EQ(tip.Text().rfind('#', 0), 0u) << tip.Text();
            // Drops the leading "#", so "#TIP" is looked up as "TIP". The empty case needs its own
            // start position because substr(1) on an empty string throws.
            keys.insert(tip.Text().substr(tip.Text().empty() ? 0 : 1));
        }
    for (const json::Value& quest : tables["QuestsLiveops"].Items()) {
        keys.insert(quest["name"].Text());
        keys.insert(quest["text"].Text());
    }
    // UltiSpeed and the stage names serve as text keys too, so a new species also needs entries in
    // the texts.
    for (const auto& [key, alien] : tables["Aliens"].Members()) {
        keys.insert(alien["UltiSpeed"].Text());
        for (const json::Value& stage : alien["Evolutions"].Items()) keys.insert(stage["Name"].Text());
    }
    for (const std::string& key : keys) EXPECT_NE(texts.Find(key), nullptr) << key;
}

} // namespace
} // namespace data
