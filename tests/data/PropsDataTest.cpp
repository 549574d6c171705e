/*
 * Loads JSON documents into PropsData and checks the published GameTables, or the refusal and its
 * message. A load either replaces the tables, the version and the species catalogue or leaves them
 * all alone, and a set already handed out by Tables() stays whole for its holder. Many tests edit
 * the fixture document with With and Without, write it back to text and load that, so parsing and
 * the building of derived tables both run. Tests on the shared PropsData::Instance() count on
 * starting from a state without a load, which RefusedLoad checks first.
 */
#include "data/PropsData.h"

#include "TablesFixture.h"
#include "data/TablesError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace data {
namespace {

using board::ElementType;
using testing::FixtureTables;
using testing::FixtureTablesText;
using testing::With;
using testing::Without;

class PropsDataLoad : public testing::TablesTest {};

// The result refers into `object`, which therefore has to outlive it. Callers here keep such
// references to parts of FixtureTables() over several statements.
const json::Value& Member(const json::Value& object, std::string_view key) {
    const json::Value* found = object.Find(key);
    EXPECT_NE(found, nullptr) << key;
    return *found;
}

// Puts one defender row into Damage. An existing key such as "red" has its whole row replaced,
// while a new one such as "r" joins the rows already there.
json::Value DamageWithDefender(std::string_view defender, json::Value attackers) {
    return With(FixtureTables(), "Damage", With(Member(FixtureTables(), "Damage"), defender, std::move(attackers)));
}

// Changes or adds a single attacker and keeps the rest of red's row. `valueName` is not a
// multiplier but a name that the loader looks up in DamageValues and DamageValuesMana.
json::Value RedDefenderWithAttacker(std::string_view attacker, std::string_view valueName) {
    const json::Value& red = Member(Member(FixtureTables(), "Damage"), "red");
    return DamageWithDefender("red", With(red, attacker, json::Value(valueName)));
}

// The caller that asks for the replaced set gets it, still whole, and frees it itself; a
// refused load hands nothing back and keeps the current set.
TEST_F(PropsDataLoad, ALoadHandsTheReplacedSetToItsCaller) {
    // A local object starts from the empty set, whatever the shared instance holds.
    PropsData props;
    std::shared_ptr<const GameTables> previous;
    ASSERT_TRUE(props.LoadProps(FixtureTablesText(), previous));
    const std::shared_ptr<const GameTables> first = props.Tables();
    ASSERT_NE(previous, nullptr);
    EXPECT_TRUE(previous->Species.empty()); // the empty set before the first load

    // Watches the first set without owning it, so the last check can tell whether the set still
    // exists.
    std::weak_ptr<const GameTables> firstSet = first;
    // `previous` goes in with the empty set and comes out with the first one, which the second
    // load has just replaced.
    ASSERT_TRUE(props.LoadProps(FixtureTablesText(), previous));
    EXPECT_EQ(previous, first);
    EXPECT_FALSE(previous->Species.empty());

    // A second reference to the same set reveals a refused load that clears or swaps `previous`.
    std::shared_ptr<const GameTables> untouched = previous;
    EXPECT_FALSE(props.LoadProps(R"({"Aliens":{}})", previous));
    EXPECT_EQ(previous, untouched);
    EXPECT_NE(props.Tables(), first);
    // After these two resets the test owns the first set through `first` alone, and PropsData has
    // moved on to the second.
    untouched.reset();
    previous.reset();
    EXPECT_FALSE(firstSet.expired()); // `first` still holds it, as a running battle would
}

TEST_F(PropsDataLoad, FixtureLoadsAndAppliesTheClientsFixedValues) {
    LoadFixture();
    auto& props = PropsData::Instance();
    EXPECT_TRUE(props.propsInitialized());
    EXPECT_EQ(props.Version(), "2024.03.1");

    const GameParameters& gameplay = props.Tables()->Gameplay;
    // GetFloat has to return these numbers whatever the document sends. The number that was sent
    // is not lost: for k_swapSpeed, Pollo still holds 0.3 while the getter gives 0.15.
    const std::vector<std::pair<std::string_view, float>> fixed = {{"k_orbsGlowTimeOnMatch", 0.6f},
                                                                   {"k_swapSpeed", 0.15f},
                                                                   {"k_waitAfterSwap", 0.0f},
                                                                   {"k_waitAfterFell", 0.0f},
                                                                   {"k_orbBounceTime", 0.15f},
                                                                   {"k_projectileScale", 0.4f},
                                                                   {"k_TimeBetweenAttacks", 0.05f},
                                                                   {"k_attackDuration", 0.5f},
                                                                   {"k_delayBeforeEnemiesChargeAttack", 0.2f},
                                                                   {"k_alienContainerGame", 0.3f},
                                                                   {"k_showRoundsTextDuration", 2.0f}};
    for (const auto& [name, value] : fixed) EXPECT_EQ(gameplay.GetFloat(name), value) << name;
    // Sent as 0.3 by the fixture, like every overridden value sent differently.
    EXPECT_EQ(gameplay.k_swapSpeed->Pollo, 0.3f);
    // These three are not in the fixed list. They cover the float, whole-number and text getters
    // in turn.
    EXPECT_EQ(gameplay.GetFloat("k_fellSpeed"), 12.0f);
    EXPECT_EQ(gameplay.GetInt("k_livesEvery"), 20);
    EXPECT_EQ(gameplay.GetString("k_DamageTextColor"), "#FFFFFF");
}

TEST_F(PropsDataLoad, EveryGameplayValueIsReadableByName) {
    LoadFixture();
    const GameParameters& gameplay = PropsData::Instance().Tables()->Gameplay;
    ASSERT_EQ(GameParameters::Count(), 112u);
    const json::Value& sent = Member(FixtureTables(), "Gameplay");
    // Both counts are asserted before the loop, because it walks Members() by position and would
    // run past the end of a shorter document.
    ASSERT_EQ(sent.Members().size(), 112u);
    std::size_t index = 0;
    for (const std::string_view name : GameParameters::Names()) {
        // Declared in the same order as the fixture lists them.
        EXPECT_EQ(name, sent.Members()[index++].first);
        ASSERT_TRUE(gameplay.Has(name)) << name;
        // A value is either text or number, and the getter of the other kind throws instead of
        // converting.
        if (GameParameters::IsText(name)) {
            EXPECT_FALSE(gameplay.GetString(name).empty()) << name;
            EXPECT_THROW((void)gameplay.GetFloat(name), TablesError) << name;
        } else {
            EXPECT_NO_THROW((void)gameplay.GetFloat(name)) << name;
            EXPECT_THROW((void)gameplay.GetString(name), TablesError) << name;
        }
    }
}

TEST_F(PropsDataLoad, AMissingGameplayValueIsAnErrorWhenReadNotZero) {
    // The client has no fixed number for k_fellSpeed, so the load accepts the gap and the error
    // waits for the first read. A missing value that the client does fix refuses the whole load,
    // as GameplayWithoutAFixedValue shows.
    const json::Value gameplay = Without(Member(FixtureTables(), "Gameplay"), "k_fellSpeed");
    ASSERT_TRUE(PropsData::Instance().LoadProps(json::Write(With(FixtureTables(), "Gameplay", gameplay))));
    const GameParameters& loaded = PropsData::Instance().Tables()->Gameplay;
    EXPECT_FALSE(loaded.Has("k_fellSpeed"));
    EXPECT_THROW((void)loaded.GetFloat("k_fellSpeed"), TablesError);
    EXPECT_THROW((void)loaded.GetInt("k_fellSpeed"), TablesError);
    // A name that was never a gameplay value fails in the same way as one the document left out.
    EXPECT_THROW((void)loaded.GetFloat("k_noSuchValue"), TablesError);
}

TEST_F(PropsDataLoad, DerivedTablesAreKeyedByElement) {
    LoadFixture();
    const auto tables = PropsData::Instance().Tables();
    // Plant beats Water, Fire beats Plant; DamageByType is read [defender][attacker].
    const auto multiplier = [](const ElementDamageTable& table, ElementType defender, ElementType attacker) {
        // Both lookups are dereferenced unchecked, so ask only for pairs that the fixture defines.
        return *table.FindValue(defender)->FindValue(attacker);
    };
    EXPECT_EQ(multiplier(tables->DamageByType, ElementType::Water, ElementType::Plant), 1.5f);
    EXPECT_EQ(multiplier(tables->DamageByType, ElementType::Plant, ElementType::Water), 0.5f);
    EXPECT_EQ(multiplier(tables->DamageByType, ElementType::Fire, ElementType::Fire), 1.0f);
    // The same entry of Damage is resolved a second time through DamageValuesMana, so one value
    // name gives 1.5 for damage and 1.25 for mana.
    EXPECT_EQ(multiplier(tables->DamageManaByType, ElementType::Water, ElementType::Plant), 1.25f);
    EXPECT_EQ(tables->DamageByType.size(), 5u);

    // Asserted and not just expected, since an empty table has no first entry for the next line to
    // read.
    ASSERT_EQ(tables->EggContainers.size(), 5u);
    EXPECT_EQ(tables->EggContainers.begin()->first, ElementType::Fire);
    EXPECT_EQ(tables->Eggs.FindValue(ElementType::Shadow)->begin()->first, "Duskit");
    EXPECT_EQ(tables->Titans.size(), 2u);
    EXPECT_EQ(tables->Species.size(), 20u);
}

TEST_F(PropsDataLoad, DamageWithShortColourNamesAndOneUnknownColour) {
    // Defender "r" (Fire) attacked by "g" (Plant) and by one unknown colour, which is kept
    // under Count; Water has no entry against Fire.
    json::Value damage = json::Value::MakeObject();
    // This replaces the whole Damage table, so Fire is the only defender left. The loader accepts
    // the absence of the other four; a lookup for a missing pair gives null.
    damage.Set("r", json::Value::MakeObject({{"g", json::Value("strong")}, {"pink", json::Value("weak")}}));
    const json::Value document = With(FixtureTables(), "Damage", damage);
    const auto result = PropsData::Instance().LoadProps(json::Write(document));
    ASSERT_TRUE(result) << result.Message();
    const auto& fire = *PropsData::Instance().Tables()->DamageByType.FindValue(ElementType::Fire);
    EXPECT_EQ(*fire.FindValue(ElementType::Plant), 1.5f);
    // All unknown colours share Count, so a defender has room for one of them. A second one
    // refuses the load, as in TwoUnknownAttackerColours.
    EXPECT_EQ(*fire.FindValue(ElementType::Count), 0.5f);
    EXPECT_EQ(fire.FindValue(ElementType::Water), nullptr);
}

TEST_F(PropsDataLoad, EggKeysTakeAnElementNameOrNumber) {
    const json::Value& eggs = Member(FixtureTables(), "Eggs");
    // A number key is the numeric value of ElementType: "3" is Light and "0" is Fire. Names and
    // numbers may be mixed in one table, as long as no element appears twice.
    json::Value keyed = json::Value::MakeObject({{"3", Member(eggs, "Light")}, {"Shadow", Member(eggs, "Shadow")}});
    json::Value containers = json::Value::MakeObject({{"0", Member(Member(FixtureTables(), "EggContainers"), "Fire")}});
    ASSERT_TRUE(PropsData::Instance().LoadProps(
        json::Write(With(With(FixtureTables(), "Eggs", keyed), "EggContainers", containers))));
    const auto tables = PropsData::Instance().Tables();
    ASSERT_EQ(tables->Eggs.size(), 2u);
    EXPECT_EQ(tables->Eggs.begin()->first, ElementType::Light);
    EXPECT_EQ((tables->Eggs.begin() + 1)->first, ElementType::Shadow);
    EXPECT_EQ(tables->EggContainers.begin()->first, ElementType::Fire);
}

TEST_F(PropsDataLoad, TitansKeepDocumentOrder) {
    const json::Value& titans = Member(FixtureTables(), "Titans");
    // The keys run 3, 1, and key 3 carries the entry of titan 2. Sorting by key would put Scorchet
    // first; document order puts Gloomlet there.
    json::Value reordered = json::Value::MakeObject({{"3", Member(titans, "2")}, {"1", Member(titans, "1")}});
    ASSERT_TRUE(PropsData::Instance().LoadProps(json::Write(With(FixtureTables(), "Titans", reordered))));
    const auto tables = PropsData::Instance().Tables();
    ASSERT_EQ(tables->Titans.size(), 2u);
    EXPECT_EQ(tables->Titans[0].Alien, "Gloomlet");
    EXPECT_EQ(tables->Titans[1].Alien, "Scorchet");
}

TEST_F(PropsDataLoad, MissingMembersKeepTheirDefaults) {
    LoadFixture();
    const auto tables = PropsData::Instance().Tables();
    // The fixture leaves Size out of one stats row and headerScale and monsterScale out of one popup.
    const auto& lumabeak = tables->Catalogue.GetAlienConfig("Lumabeak", 0);
    // An absent number takes the default of its member, here 1, and does not become 0. The same
    // goes for the two scales below.
    EXPECT_EQ(lumabeak.Stats.FindValue(0)->Size, 1.0f);
    const ProtopopupItem& popup = tables->Popups->at(1);
    EXPECT_EQ(popup.headerScale, 1.0f);
    EXPECT_EQ(popup.monsterScale, 1.0f);
    // An optional member stays without a value, so a reader can tell an absent list from an empty
    // one.
    EXPECT_FALSE(popup.versions.has_value());
}

TEST_F(PropsDataLoad, AMissingOptionalTableIsAnErrorOnlyWhenRead) {
    // Levels may be absent, unlike Aliens, Damage, Titans, EggContainers, Eggs and Gameplay, whose
    // absence refuses the load. Has() only asks; going through -> counts as a read and throws.
    ASSERT_TRUE(PropsData::Instance().LoadProps(json::Write(Without(FixtureTables(), "Levels"))));
    const auto tables = PropsData::Instance().Tables();
    EXPECT_FALSE(tables->Levels.Has());
    EXPECT_THROW((void)tables->Levels->size(), TablesError);
    EXPECT_TRUE(tables->Worlds.Has());
}

TEST_F(PropsDataLoad, ASecondLoadReplacesEveryTable) {
    LoadFixture();
    const auto first = PropsData::Instance().Tables();
    // Avatars is taken out so that a loader which merged the new document into the old set would
    // be caught: the table would still be there.
    json::Value second = With(Without(FixtureTables(), "Avatars"), "Version", json::Value("2024.04.0"));
    ASSERT_TRUE(PropsData::Instance().LoadProps(json::Write(second)));
    const auto tables = PropsData::Instance().Tables();
    EXPECT_NE(tables, first);
    EXPECT_FALSE(tables->Avatars.Has());
    // The fixed client values are applied on the second load as well, not only on the first.
    EXPECT_EQ(tables->Gameplay.GetFloat("k_swapSpeed"), 0.15f);
    EXPECT_EQ(PropsData::Instance().Version(), "2024.04.0");
    // The first set is untouched for whoever still holds it.
    EXPECT_TRUE(first->Avatars.Has());
}

// One row of the refusal table. `text` is a function so that the document is built when its test
// runs and not while gtest collects the parameters.
struct RefusedDocument {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    std::string name;
    std::function<std::string()> text;
    std::string cause; // part of the refusal message
};

// TablesTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class RefusedLoad : public testing::TablesTest, public ::testing::WithParamInterface<RefusedDocument> {};

TEST_P(RefusedLoad, LeavesEverythingAsItWas) {
    auto& props = PropsData::Instance();
    const std::string text = GetParam().text();

    // Before any load: still not initialised, no version.
    EXPECT_FALSE(props.LoadProps(text));
    EXPECT_FALSE(props.propsInitialized());
    EXPECT_FALSE(props.Version().has_value());
    // The catalogue is reached through SpeciesManager and not through PropsData, so it needs its
    // own check: a load that publishes the species and fails afterwards would show here.
    EXPECT_EQ(SpeciesManager::Instance()->Count(), 0u);

    // After a good load: the same set, version and catalogue stay published.
    LoadFixture();
    // The check below compares pointers, so a rebuilt set with equal contents would fail it too.
    const auto before = props.Tables();
    const auto catalogue = SpeciesManager::Instance();
    const auto result = props.LoadProps(text);
    EXPECT_FALSE(result);
    // The cause is matched as well, so a document refused for some other reason than the intended
    // one does not pass.
    EXPECT_THAT(result.Message(), ::testing::HasSubstr(GetParam().cause));
    EXPECT_EQ(props.Tables(), before);
    EXPECT_EQ(SpeciesManager::Instance(), catalogue);
    EXPECT_TRUE(props.propsInitialized());
    EXPECT_EQ(props.Version(), "2024.03.1");
    EXPECT_EQ(props.Tables()->Gameplay.GetFloat("k_swapSpeed"), 0.15f);
}

json::Value Dropped(std::string_view table) { return Without(FixtureTables(), table); }

json::Value GameplayWithout(std::string_view name) {
    return With(FixtureTables(), "Gameplay", Without(Member(FixtureTables(), "Gameplay"), name));
}

// Red's attacker "green" names a value that only `addedTo` defines.
json::Value UnknownDamageValue(std::string_view addedTo) {
    // A value name must exist in both value tables. Defining "crushing" in DamageValuesMana alone
    // leaves DamageValues as the one that lacks it, and the other way round.
    const json::Value document = RedDefenderWithAttacker("green", "crushing");
    return With(document, addedTo, With(Member(FixtureTables(), addedTo), "crushing", json::Value(2.0)));
}

// One more key in an element-keyed table, with a copy of an existing entry.
json::Value ElementKeyAdded(std::string_view table, std::string_view key) {
    // The copied entry is valid in itself, which leaves the key as the only reason for a refusal.
    // With "0" in Eggs the key is valid too, but it names the same element as "Fire".
    const json::Value& entries = Member(FixtureTables(), table);
    return With(FixtureTables(), table, With(entries, key, entries.Members().front().second));
}

// The number 99 comes back in an expected message, "Aliens[99]", so change the two together.
json::Value SpeciesAdded(json::Value species) {
    return With(FixtureTables(), "Aliens", With(Member(FixtureTables(), "Aliens"), "99", std::move(species)));
}

// Turns a builder of a JSON value into a builder of text. The inner lambda captures `document` by
// copy because the parameter is gone by the time the test runs. Rows whose text is not a changed
// fixture document build a RefusedDocument directly.
RefusedDocument Refused(std::string name, std::function<json::Value()> document, std::string cause) {
    return {std::move(name), [document] { return json::Write(document()); }, std::move(cause)};
}

// Each cause is a piece of the loader's message, so rewording a message means changing its row
// here. Keys can clash without being equal as text: "red" and "r" name one element, and so do
// "Fire" and "0". TruncatedText cuts at 5000 characters, which works only while the fixture text
// is longer than that.
INSTANTIATE_TEST_SUITE_P(
    PropsData, RefusedLoad,
    ::testing::Values(
        Refused(
            "NoAliens", [] { return Dropped("Aliens"); }, "no Aliens table"),
        Refused(
            "NoDamage", [] { return Dropped("Damage"); }, "no Damage table"),
        Refused(
            "NoTitans", [] { return Dropped("Titans"); }, "no Titans table"),
        Refused(
            "NoEggContainers", [] { return Dropped("EggContainers"); }, "no EggContainers table"),
        Refused(
            "NoEggs", [] { return Dropped("Eggs"); }, "no Eggs table"),
        Refused(
            "NoGameplay", [] { return Dropped("Gameplay"); }, "no Gameplay table"),
        Refused(
            "GameplayWithoutAFixedValue", [] { return GameplayWithout("k_alienContainerGame"); },
            "Gameplay has no k_alienContainerGame"),
        Refused(
            "RedAndRAsDefenders",
            [] { return DamageWithDefender("r", Member(Member(FixtureTables(), "Damage"), "red")); },
            "two defenders of the element of \"r\""),
        Refused(
            "TwoUnknownAttackerColours",
            [] {
                // Neither colour is known, so both fall on ElementType::Count and collide there
                // like two names of one element.
                return DamageWithDefender(
                    "red", json::Value::MakeObject({{"pink", json::Value("weak")}, {"teal", json::Value("weak")}}));
            },
            "Damage[red] has two attackers"),
        Refused(
            "ValueNameMissingFromDamageValues", [] { return UnknownDamageValue("DamageValuesMana"); },
            "which DamageValues lacks"),
        Refused(
            "ValueNameMissingFromDamageValuesMana", [] { return UnknownDamageValue("DamageValues"); },
            "which DamageValuesMana lacks"),
        Refused(
            "EggsKeyDark", [] { return ElementKeyAdded("Eggs", "Dark"); }, "Eggs: \"Dark\" is not an element name"),
        Refused(
            "EggContainersKeyOutOfRange", [] { return ElementKeyAdded("EggContainers", "5"); },
            "EggContainers: \"5\""),
        Refused(
            "EggsKeyTwiceForOneElement", [] { return ElementKeyAdded("Eggs", "0"); }, "two keys for the element"),
        Refused(
            "TableOfTheWrongShape", [] { return With(FixtureTables(), "Levels", json::Value::MakeArray()); },
            "Levels: expected an object"),
        Refused(
            "DuplicateSpeciesName", [] { return SpeciesAdded(Member(Member(FixtureTables(), "Aliens"), "1")); },
            "two species are named \"Cindrel\""),
        Refused(
            "SpeciesWithoutStages",
            [] {
                // Without stages the copy of species 1 also loses its name, which sits in the
                // first stage, so it is not refused as a second Cindrel instead.
                return SpeciesAdded(
                    With(Member(Member(FixtureTables(), "Aliens"), "1"), "Evolutions", json::Value::MakeArray()));
            },
            "Aliens[99] has no evolution stage"),
        RefusedDocument{"NotAnObject", [] { return std::string("[1, 2]"); }, "expected an object"},
        RefusedDocument{"TruncatedText", [] { return FixtureTablesText().substr(0, 5000); }, "malformed JSON"}),
    [](const ::testing::TestParamInfo<RefusedDocument>& info) { return info.param.name; });

// A species of the fixture under another number, its first stage renamed.
json::Value SpeciesNamed(const json::Value& document, std::string_view number, std::string_view name) {
    // The species is always taken from the fixture but added to `document`, so calls can be nested
    // to add several, as the duplicate-name row does with 98 and 99.
    json::Value species = Member(Member(FixtureTables(), "Aliens"), "1");
    std::vector<json::Value> stages = Member(species, "Evolutions").Items();
    stages.front().Set("Name", json::Value(name));
    species.Set("Evolutions", json::Value::MakeArray(std::move(stages)));
    return With(document, "Aliens", With(Member(document, "Aliens"), number, std::move(species)));
}

// Keys and names of the tables longer than 32 characters are named by their length in a
// refusal, never repeated; up to 32 they are (the refusal table above shows short ones).
TEST_F(PropsDataLoad, LongKeysAndNamesAreNamedByTheirLengthInTheRefusal) {
    // Forty characters lie past the limit of 32, and the number 40 appears in the expected causes
    // below.
    const std::string longText(40, 'x');
    struct Row {
        const char* name;
        std::function<json::Value()> document;
        std::string cause;
    };
    // The builders capture longText by reference, which holds because the rows are used only
    // inside this test.
    const Row rows[] = {
        {"UnknownElementKey", [&] { return ElementKeyAdded("Eggs", longText); },
         "Eggs: a key of 40 characters is not an element name or number"},
        {"SpeciesNumberKey",
         [&] { return With(FixtureTables(), "Aliens", With(Member(FixtureTables(), "Aliens"), longText, 1)); },
         "(a key of 40 characters): expected a number"},
        {"DamageValueName", [&] { return RedDefenderWithAttacker("green", longText); },
         "Damage[red][green] names a value of 40 characters, which DamageValues lacks"},
        {"DamageDefenderKey",
         [&] { return DamageWithDefender(longText, json::Value::MakeObject({{"green", json::Value("crushing")}})); },
         "Damage[(a key of 40 characters)][green] names \"crushing\""},
        {"DamageAttackerKeys",
         [&] {
             // The keys must differ to stand in one object, hence the extra "y". Both are unknown
             // colours and collide under Count; the message reports the second, with its 41
             // characters.
             return DamageWithDefender("red", json::Value::MakeObject({{longText, json::Value("weak")},
                                                                       {longText + "y", json::Value("weak")}}));
         },
         "Damage[red] has two attackers of the element of a key of 41 characters"},
        {"DuplicateSpeciesName",
         [&] { return SpeciesNamed(SpeciesNamed(FixtureTables(), "98", longText), "99", longText); },
         "two species are named a name of 40 characters"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A refused load changes nothing, so the rows can run one after another on the same
        // instance.
        const json::Result result = PropsData::Instance().LoadProps(json::Write(row.document()));
        EXPECT_THAT(result.Message(), ::testing::HasSubstr(row.cause));
        // This covers the 41-character key as well, since it contains longText.
        EXPECT_THAT(result.Message(), ::testing::Not(::testing::HasSubstr(longText)));
    }
}

// The lookup needs no loaded tables, so this is a plain TEST without the fixture. Only the full
// lower-case name and its first letter match: "Red", "R" and the empty text all give Count, the
// same key under which a loaded Damage table keeps an unknown attacker.
TEST(PropsData, ColourNamesAreExact) {
    const std::vector<std::pair<std::string_view, ElementType>> cases = {
        {"red", ElementType::Fire},     {"r", ElementType::Fire},      {"blue", ElementType::Water},
        {"b", ElementType::Water},      {"green", ElementType::Plant}, {"g", ElementType::Plant},
        {"yellow", ElementType::Light}, {"y", ElementType::Light},     {"purple", ElementType::Shadow},
        {"p", ElementType::Shadow},     {"Red", ElementType::Count},   {"R", ElementType::Count},
        {"", ElementType::Count},       {"orange", ElementType::Count}};
    for (const auto& [colour, element] : cases) EXPECT_EQ(PropsData::GetElementTypeByColor(colour), element) << colour;
}

} // namespace
} // namespace data
