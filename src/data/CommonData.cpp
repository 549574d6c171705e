/*
 * Builds the lookup tables from element words and creature names to artwork keys. One roster of
 * creatures feeds the skeleton, bubble and ultimate tables: each walks every family and stage and
 * derives the key from the family's first name, the element word and the stage number. Bubble keys
 * go through an extra layer of exceptions, because their spellings are irregular. Each table is a
 * function-local static, filled on its first call and then shared by reference, so callers may
 * keep the references.
 */
#include "data/CommonData.h"

#include <array>
#include <string_view>
#include <vector>

namespace data {
namespace {

using board::ElementType;

// Artwork word of each element, in element order.
constexpr std::array<std::string_view, 5> k_elementWords = {"Fire", "Water", "Plant", "Light", "Dark"};

// The first stage's name doubles as the family name in asset keys, so the order of stages matters.
// The number of stages also decides the key's form: exactly one means a bare name without element
// or stage.
struct CreatureFamily {
    ElementType element;
    std::vector<std::string_view> stages; // one entry for a single-stage creature
};

// The creatures the game's artwork knows, 20 per element: four three-stage
// families, then eight single-stage creatures.
const std::vector<CreatureFamily>& Creatures() {
    // Initialised once on first use, which is thread-safe in C++. The names are views of string
    // literals, so they outlive the list.
    static const std::vector<CreatureFamily> creatures = [] {
        std::vector<CreatureFamily> list;
        // Both lists are taken by value, so the families can be moved into the roster. Each single
        // becomes a family with one stage.
        const auto add = [&list](ElementType element, std::vector<std::vector<std::string_view>> families,
                                 std::vector<std::string_view> singles) {
            for (auto& family : families) list.push_back({element, std::move(family)});
            for (auto single : singles) list.push_back({element, {single}});
        };
        add(ElementType::Fire,
            {{"Craby", "Crabnite", "Crabeon"},
             {"Safir", "Salamfire", "Saryon"},
             {"Pyshark", "Fireshark", "Sharkanos"},
             {"Bompy", "Bomfish", "Bomerion"}},
            {"Magmadillo", "Wyburn", "Lavacoon", "Igniton", "Spilava", "Igniris", "Drabras", "Magmask"});
        add(ElementType::Water,
            {{"Croki", "Crocowat", "Crocoger"},
             {"Jellytin", "Jellyskull", "Jellydemon"},
             {"Anemony", "Anemoneri", "Anemonbee"},
             {"Flandin", "Flanwa", "Flannami"}},
            {"Dunkding", "Pigelix", "Platyalier", "Toawha", "Coraluga", "Aqualea", "Searion", "Vessal"});
        add(ElementType::Plant,
            {{"Eylow", "Eyeleaf", "Eyetable"},
             {"Eggtavy", "Meditavy", "Fittavy"},
             {"Seedela", "Fruidela", "Divadela"},
             {"Enai", "Ivenai", "Ivendan"}},
            {"Eleplant", "Bekhou", "Hameloon", "Tritowha", "Trefol", "Viridia", "Naedra", "Kilitik"});
        add(ElementType::Light,
            {{"Qinanana", "Singanana", "Queenana"},
             {"Deerzi", "Deerda", "Thunda"},
             {"Felyndi", "Felynder", "Felynmpanth"},
             {"Electrimin", "Electronite", "Electronion"}},
            {"Ivoryno", "Ramion", "Urikato", "Trilown", "Dunectus", "Luxanita", "Sagron", "Tonatiuh"});
        add(ElementType::Shadow,
            {{"Kuddowl", "Shadowl", "Hollowl"},
             {"Diskull", "DarkSkull", "Chaoskull"},
             {"Darkeye", "Darkbat", "Darkornbat"},
             {"Lapti", "Laptoc", "Laptirel"}},
            {"Nyvorah", "Venine", "Sheaver", "Umbroise", "Tickler", "Noctua", "Tiniedra", "Tezcajora"});
        return list;
    }();
    return creatures;
}

constexpr std::array<std::string_view, 19> k_minionKinds = {
    "Bug",     "Shell", "Spirit",      "CrystalBug", "Bat",  "Driller", "Radish",  "Mushrom",  "Rat",    "Toad",
    "Piranha", "Eel",   "Caterpillar", "Mantaray",   "Leaf", "Clam",    "Earwing", "Seahorse", "Phibian"};
// Colour endings are part of the lookup name only; the skeleton key leaves them out.
constexpr std::array<std::string_view, 5> k_minionColours = {"_r", "_g", "_b", "_y", "_p"};

// Uses the enum value as an index without a bounds check, so only the five real elements may be
// passed, never Count. The word for Shadow is "Dark".
std::string Word(ElementType element) { return std::string(k_elementWords[static_cast<std::size_t>(element)]); }

// The stem after "CHAR_"/"ULTI_": family name, element word and stage for a family
// member, the bare name for a single-stage creature.
std::string AssetStem(std::string_view family, ElementType element, std::size_t stage) {
    // Stages are counted from 0 in code and from 1 in the assets: "Craby", Fire and stage 1 give
    // "Craby_Fire_Evo2".
    return std::string(family) + "_" + Word(element) + "_Evo" + std::to_string(stage + 1);
}

// Families whose bubble sprites were drawn under another stem, with the ending of
// each stage's sprite.
struct BubbleFamily {
    // Compared with the first stage's name, so one entry covers all three stages of the family.
    std::string_view family;
    std::string_view stem;
    std::array<std::string_view, 3> endings;
};
constexpr std::array<BubbleFamily, 6> k_bubbleFamilies = {{
    {"Pyshark", "Sharkni", {"_Bubble", "_Bubble", "_Bubble"}},
    {"Bompy", "Bompi", {"_bubble", "_Bubble", "_Bubble"}},
    {"Qinanana", "Qinana", {"_Bubble", "_Bubble", "_Bubble"}},
    {"Deerzi", "DeerXa", {"_bubble", "_Bubble", "_Bubble"}},
    {"Electrimin", "Elictis", {"_Bubble", "_Bubble", "_Bubble"}},
    {"Darkeye", "DarkEye", {"_Bubble", "_Bubble", "_bubble"}},
}};
// These are names of individual stages, not of families: "Safir" is listed, while its next stage
// "Salamfire" takes the usual ending.
constexpr std::array<std::string_view, 9> k_lowerCaseBubble = {
    "Crabnite", "Safir", "Saryon", "Jellytin", "Jellyskull", "Eggtavy", "Divadela", "Ivenai", "Felynder"};
// Single-stage creatures whose bubble key carries the element word, as in
// "CHAR_Wyburn_Fire_Bubble"; the other singles go without it, as in "CHAR_Igniton_Bubble".
constexpr std::array<std::string_view, 19> k_singlesWithElementWord = {
    "Magmadillo", "Wyburn",   "Lavacoon", "Igniris",  "Dunkding", "Pigelix", "Platyalier",
    "Aqualea",    "Eleplant", "Bekhou",   "Hameloon", "Viridia",  "Ramion",  "Urikato",
    "Luxanita",   "Nyvorah",  "Venine",   "Sheaver",  "Noctua"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view name) {
    for (auto entry : list)
        if (entry == name) return true;
    return false;
}

// Tries the most specific spelling first: single-stage forms, then one-off names, then families
// with another stem, and last the regular form. The odd capitals and misspellings in the literals
// must stay as they are, since they have to match the asset names.
std::string BubbleKey(const CreatureFamily& family, std::size_t stage) {
    const std::string_view name = family.stages[stage];
    if (family.stages.size() == 1) {
        if (name == "Ivoryno") return "CHAR_Ivoryno_Light_bubble";
        if (Contains(k_singlesWithElementWord, name))
            return "CHAR_" + std::string(name) + "_" + Word(family.element) + "_Bubble";
        return "CHAR_" + std::string(name) + "_Bubble";
    }
    // Only this stage is irregular; "Eyeleaf" of the same family falls through to
    // "CHAR_Eylow_Plant_Evo2_Bubble".
    if (name == "Eylow") return "CHAR_Eylow_Plant_Evo1_bUBBLE";
    if (name == "Fruidela") return "CHAR_Seedela_Plant_Evo2_Bublle";
    for (const auto& irregular : k_bubbleFamilies) {
        // The stem and the ending both come from the exception entry: "Bompy" gives
        // "CHAR_Bompi_Fire_Evo1_bubble" and "Bomfish" gives "CHAR_Bompi_Fire_Evo2_Bubble". The
        // endings array has three places, so a family listed there may not have more stages.
        if (irregular.family == family.stages.front())
            return "CHAR_" + AssetStem(irregular.stem, family.element, stage) + std::string(irregular.endings[stage]);
    }
    // "Crabnite" is in the list and becomes "CHAR_Craby_Fire_Evo2_bubble"; "Crabeon" is not and
    // ends in "_Bubble".
    const std::string ending = Contains(k_lowerCaseBubble, name) ? "_bubble" : "_Bubble";
    return "CHAR_" + AssetStem(family.stages.front(), family.element, stage) + ending;
}

// Shared by the skeleton and ultimate tables, which add their own prefix. The bubble exceptions do
// not apply here, so "Bompy" keeps its own stem.
std::string CreatureStem(const CreatureFamily& family, std::size_t stage) {
    if (family.stages.size() == 1) return std::string(family.stages.front());
    return AssetStem(family.stages.front(), family.element, stage);
}

} // namespace

// Not the exact inverse of StringAsElementType: this table knows "Shadow" but not "Dark", so an
// artwork word taken from the other table cannot always be looked up here.
const CommonData::ElementWordTable& CommonData::ElementTypeAsString() {
    static const ElementWordTable table = {{"Fire", ElementType::Fire},
                                           {"Water", ElementType::Water},
                                           {"Plant", ElementType::Plant},
                                           {"Light", ElementType::Light},
                                           {"Shadow", ElementType::Shadow}};
    return table;
}

const CommonData::ElementNameTable& CommonData::StringAsElementType() {
    static const ElementNameTable table = {{ElementType::Fire, "Fire"},
                                           {ElementType::Water, "Water"},
                                           {ElementType::Plant, "Plant"},
                                           {ElementType::Light, "Light"},
                                           {ElementType::Shadow, "Dark"}};
    return table;
}

const CommonData::ElementNameTable& CommonData::ColorAsElementType() {
    static const ElementNameTable table = {{ElementType::Fire, "red"},
                                           {ElementType::Water, "blue"},
                                           {ElementType::Plant, "green"},
                                           {ElementType::Light, "yellow"},
                                           {ElementType::Shadow, "purple"}};
    return table;
}

const CommonData::ArtworkTable& CommonData::AlienSkeletonDict() {
    static const ArtworkTable table = [] {
        ArtworkTable built;
        // Every stage gets its own entry, keyed by its own name but pointing to a key built from
        // the family name. emplace keeps the first entry if a name is repeated.
        for (const auto& family : Creatures())
            for (std::size_t stage = 0; stage < family.stages.size(); ++stage)
                built.emplace(std::string(family.stages[stage]), "CHAR_" + CreatureStem(family, stage));
        // Adds 19 times 5, or 95, entries to the 100 creatures: "Bug_r" and "Bug_g" both lead to
        // "CHAR_MAS_Bug".
        for (auto kind : k_minionKinds)
            for (auto colour : k_minionColours)
                built.emplace(std::string(kind) + std::string(colour), "CHAR_MAS_" + std::string(kind));
        return built;
    }();
    return table;
}

// A minion name has no entry here, so a lookup must handle a miss.
const CommonData::ArtworkTable& CommonData::AlienBubbleDict() {
    static const ArtworkTable table = [] {
        ArtworkTable built;
        for (const auto& family : Creatures())
            for (std::size_t stage = 0; stage < family.stages.size(); ++stage)
                built.emplace(std::string(family.stages[stage]), BubbleKey(family, stage));
        return built;
    }();
    return table;
}

const CommonData::ArtworkTable& CommonData::AlienUltimateDict() {
    static const ArtworkTable table = [] {
        ArtworkTable built;
        // For example "Thunda", the third stage of the "Deerzi" family, gets
        // "ULTI_Deerzi_Light_Evo3".
        for (const auto& family : Creatures())
            for (std::size_t stage = 0; stage < family.stages.size(); ++stage)
                built.emplace(std::string(family.stages[stage]), "ULTI_" + CreatureStem(family, stage));
        return built;
    }();
    return table;
}

} // namespace data
