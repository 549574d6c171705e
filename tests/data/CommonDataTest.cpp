/*
 * Guards the static lookup tables for artwork and elements, and the Clone helper for records. The
 * artwork tables are checked by size and by sampled keys, because the keys follow no rule from
 * which they could be computed. The clone test compares whole records and, separately, the order
 * of their entries.
 */
#include "data/CommonData.h"

#include "data/LevelRecords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace data {
namespace {

// A changed count means a creature was added or lost, and these numbers must then change with the
// tables.
TEST(CommonData, ArtworkTablesHaveEveryCreature) {
    EXPECT_EQ(CommonData::AlienSkeletonDict().size(), 195u);
    EXPECT_EQ(CommonData::AlienBubbleDict().size(), 100u);
    EXPECT_EQ(CommonData::AlienUltimateDict().size(), 100u);
    // Compares addresses: both names must return the same table object, not two equal copies.
    EXPECT_EQ(&CommonData::AlienSpineDict(), &CommonData::AlienSkeletonDict());
    // Only the minions share skeletons: five colours each.
    std::set<std::string> distinct;
    // 195 names are 100 creatures with a skeleton of their own plus 19 minions in 5 colours (95
    // names). Each minion's colours collapse into one key, which leaves 119.
    for (const auto& [name, key] : CommonData::AlienSkeletonDict()) distinct.insert(key);
    EXPECT_EQ(distinct.size(), 100u + 19u);
}

// The keys are the assets' own names, irregular spellings included.
TEST(CommonData, ArtworkKeys) {
    // Holds a reference to the table, so rows do not copy whole tables.
    struct Case {
        const CommonData::ArtworkTable& table;
        std::string name;
        std::string key;
    };
    const auto& skeleton = CommonData::AlienSkeletonDict();
    const auto& bubble = CommonData::AlienBubbleDict();
    const auto& ultimate = CommonData::AlienUltimateDict();
    // The samples favour keys that a pattern would get wrong: the suffix occurs as "_Bubble",
    // "_bubble", "_bUBBLE" and "_Bublle", some names lack the element or stage, and some stages
    // use another family name. Correcting a spelling here would break the match with the asset.
    const std::vector<Case> cases = {
        {skeleton, "Crabnite", "CHAR_Craby_Fire_Evo2"},
        {skeleton, "Shadowl", "CHAR_Kuddowl_Dark_Evo2"},
        {skeleton, "Wyburn", "CHAR_Wyburn"},
        {skeleton, "Bug_r", "CHAR_MAS_Bug"},
        {skeleton, "Phibian_p", "CHAR_MAS_Phibian"},
        {ultimate, "Crabnite", "ULTI_Craby_Fire_Evo2"},
        {ultimate, "Wyburn", "ULTI_Wyburn"},
        {ultimate, "Laptirel", "ULTI_Lapti_Dark_Evo3"},
        {bubble, "Craby", "CHAR_Craby_Fire_Evo1_Bubble"},
        {bubble, "Crabnite", "CHAR_Craby_Fire_Evo2_bubble"},
        {bubble, "Safir", "CHAR_Safir_Fire_Evo1_bubble"},
        {bubble, "Felynder", "CHAR_Felyndi_Light_Evo2_bubble"},
        {bubble, "Sharkanos", "CHAR_Sharkni_Fire_Evo3_Bubble"},
        {bubble, "Bompy", "CHAR_Bompi_Fire_Evo1_bubble"},
        {bubble, "Bomfish", "CHAR_Bompi_Fire_Evo2_Bubble"},
        {bubble, "Singanana", "CHAR_Qinana_Light_Evo2_Bubble"},
        {bubble, "Deerzi", "CHAR_DeerXa_Light_Evo1_bubble"},
        {bubble, "Thunda", "CHAR_DeerXa_Light_Evo3_Bubble"},
        {bubble, "Electronion", "CHAR_Elictis_Light_Evo3_Bubble"},
        {bubble, "Darkbat", "CHAR_DarkEye_Dark_Evo2_Bubble"},
        {bubble, "Darkornbat", "CHAR_DarkEye_Dark_Evo3_bubble"},
        {bubble, "Eylow", "CHAR_Eylow_Plant_Evo1_bUBBLE"},
        {bubble, "Fruidela", "CHAR_Seedela_Plant_Evo2_Bublle"},
        {bubble, "Divadela", "CHAR_Seedela_Plant_Evo3_bubble"},
        {bubble, "Magmadillo", "CHAR_Magmadillo_Fire_Bubble"},
        {bubble, "Noctua", "CHAR_Noctua_Dark_Bubble"},
        {bubble, "Ivoryno", "CHAR_Ivoryno_Light_bubble"},
        {bubble, "Igniton", "CHAR_Igniton_Bubble"},
        {bubble, "Tezcajora", "CHAR_Tezcajora_Bubble"},
    };
    for (const Case& row : cases) {
        const auto found = row.table.find(row.name);
        // Must be an ASSERT: the next line dereferences the iterator, which is not allowed for
        // end().
        ASSERT_NE(found, row.table.end()) << row.name;
        EXPECT_EQ(found->second, row.key) << row.name;
    }
    // Minions have a skeleton but no bubble, so callers must be ready for a missing entry.
    EXPECT_EQ(bubble.find("Bug_r"), bubble.end());
}

// The first map goes from element to word and the second from word to element, but they are not
// inverses: Shadow gives "Dark", while the word that leads back to Shadow is "Shadow".
TEST(CommonData, ElementWords) {
    EXPECT_EQ(CommonData::StringAsElementType().at(board::ElementType::Shadow), "Dark");
    EXPECT_EQ(CommonData::ElementTypeAsString().at("Shadow"), board::ElementType::Shadow);
    EXPECT_EQ(CommonData::ColorAsElementType().at(board::ElementType::Light), "yellow");
    EXPECT_EQ(CommonData::StringAsElementType().size(), 5u);
}

TEST(CommonData, CloneCopiesWhatTheWireFormCarries) {
    AlienData alien;
    alien.Name = "Cindrel";
    alien.Level = 4;
    alien.Cabronity = 1.25f;
    alien.Stats = json::OrderedMap<std::string, std::string>{{"Energy", "500"}, {"Attack", "40"}};
    EXPECT_EQ(CommonData::Clone(alien), alien);

    RichLevelData level;
    // Round "2" is inserted before "1" on purpose, so that a copy which sorted its keys would
    // show.
    level.level["2"]["1"] = alien;
    level.level["1"]["1"] = alien;
    level.colorBag = std::vector<std::string>{"red", "b"};
    const RichLevelData copy = CommonData::Clone(level);
    EXPECT_EQ(copy, level);
    // Checks the order directly, whether or not the record's equality takes order into account.
    EXPECT_EQ(copy.level.begin()->first, "2");
}

} // namespace
} // namespace data
