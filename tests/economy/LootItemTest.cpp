/*
 * Tests how a reward's name and amount become what a loot entry shows. The first two tests check
 * the lookup tables alone: names to sprite indexes, and preset names to materials with a fallback.
 * The fixture then wires a loot entry by hand with an image, a material preset, two labels and a
 * sprite list, and its tests call Init repeatedly on that one entry. Failed lookups are checked
 * through the console line they write, which a scoped capture collects.
 */
#include "economy/LootItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/ConsoleLines.h"
#include "economy/CurrencyMaterialPresets.h"
#include "economy/LootMaterialPreset.h"
#include "economy/LootSpriteResources.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "logging/Console.h"
#include "shell/TopBarFixture.h"

namespace economy {
namespace {

// Redirects the console for as long as the object lives and puts the previous writer back at the
// end. Nested or successive captures must therefore end in reverse order of their start.
class ConsoleCapture {
public:
    ConsoleCapture() : m_previous(logging::Console::SetOut(lines)) {}
    ~ConsoleCapture() { logging::Console::SetOut(m_previous); }
    // Matches a whole line exactly, so extra text around the expected message counts as not
    // written.
    bool Wrote(const std::string& line) const {
        for (const std::string& written : lines->lines) {
            if (written == line) return true;
        }
        return false;
    }
    // Must stay declared before m_previous: members are initialised in declaration order, and the
    // initialiser of m_previous already passes this writer to the console.
    std::shared_ptr<data::testing::ConsoleLines> lines = std::make_shared<data::testing::ConsoleLines>();

private:
    std::shared_ptr<logging::TextWriter> m_previous;
};

TEST(LootSpriteResources, NamesShareTheirRowsSpriteAndExperienceHasNone) {
    const std::shared_ptr<LootSpriteResources> sprites = LootSpriteResources::MakeDefault();
    // The 35 sprites have indexes 0 to 34, so Plant_Eggtavy at 34 in the table below checks the
    // last one.
    ASSERT_EQ(sprites->sprites.size(), 35u);
    const std::pair<const char*, int> rows[] = {
        {"MixedEssence", 0}, {"ShadowEssence", 5}, {"Fire_Rare", 6}, {"Shadow_Legendary", 20},
        {"Food", 21}, {"FoodTier", 21}, {"Energy", 25}, {"WaterVovorIvar", 26}, {"FireVovorIvar", 27},
        {"RandomEggRare", 31}, {"Random_Rare", 31}, {"Random_Legendary", 33}, {"Plant_Eggtavy", 34},
        {"XP", -1}, {"Trophies", -1},
    };
    // Several names may share an index, such as Food and FoodTier at 21, while -1 marks a name
    // with no sprite.
    for (const auto& [name, index] : rows) EXPECT_EQ(LootSpriteResources::IndexOf(name), index) << name;
    EXPECT_EQ(sprites->GetSprite("Random_Rare"), sprites->GetSprite("RandomEggRare"));

    ConsoleCapture console;
    // A name without a sprite gives null and a console line, so a caller has to cope with a null
    // sprite.
    EXPECT_EQ(sprites->GetSprite("XP"), nullptr);
    EXPECT_TRUE(console.Wrote("Could not find XP"));
}

TEST(CurrencyMaterialPresets, AnUnknownPresetFallsBackToDefault) {
    const std::shared_ptr<CurrencyMaterialPresets> presets = CurrencyMaterialPresets::MakeDefault();
    ConsoleCapture console;
    EXPECT_EQ(presets->GetPreset("MAT_Currency_Gems")->Name(), "MAT_Currency_Gems");
    // The fallback is a usable preset rather than null, and the name that was asked for appears in
    // the console line.
    EXPECT_EQ(presets->GetPreset("MAT_Nothing")->Name(), "Default");
    EXPECT_TRUE(console.Wrote("Could not find preset MAT_Nothing"));
}

// One end-of-level entry: icon with its preset, amount and shadow.
class LootItemTest : public ::testing::Test {
protected:
    // Makes by hand the links between the entry and its parts that Init relies on, so a part added
    // to the entry has to be wired here too.
    LootItemTest() {
        engine::GameObject& root = m_harness->CreateObject("LootItem");
        item = &root.AddComponent<LootItem>();
        engine::GameObject& icon = root.CreateChild("Icon");
        item->m_Sprite = icon.AddComponent<engine::Image>();
        LootMaterialPreset& preset = icon.AddComponent<LootMaterialPreset>();
        preset.m_currencyMaterialPresets = CurrencyMaterialPresets::MakeDefault();
        item->m_materialPreset = preset;
        item->m_amountText = root.CreateChild("Amount").AddComponent<engine::Label>();
        item->m_amountTextShadow = root.CreateChild("Shadow").AddComponent<engine::Label>();
        // Sprites carry the prefix IMG_ while Init is given the bare name: Gems has to find
        // IMG_Gems. XP is left out on purpose, as a test below needs a name that fails.
        for (const char* name : {"Food", "Gems", "MetalKeys", "DiamondKeys", "FireEssence", "WaterEssence",
                                 "PlantEssence", "LightEssence", "ShadowEssence", "Energy", "Trophies"}) {
            item->m_resourcesSprites.push_back(
                std::make_shared<engine::Sprite>(std::string("IMG_") + name, nullptr, engine::Rect{}));
        }
    }

    shell::testing::TopBarWorld m_world;
    engine::TestHarness m_harness;
    LootItem* item = nullptr;
};

TEST_F(LootItemTest, AmountsReadWithTheirSignAndNothingForZero) {
    const std::pair<int, const char*> rows[] = {{3, "x3"}, {-3, "-3"}, {0, ""}, {1200, "x1200"}};
    for (const auto& [amount, text] : rows) {
        // The same entry is reused for each row, so the zero row also proves that the earlier "-3"
        // is cleared and not left standing.
        item->Init("Gems", amount, true);
        EXPECT_EQ(item->m_amountText->Text(), text) << amount;
        EXPECT_EQ(item->m_amountTextShadow->Text(), text) << amount;
        EXPECT_EQ(item->GetAmount(), amount);
    }
}

TEST_F(LootItemTest, TheNameChoosesTheSpriteAndTheMaterial) {
    item->Init("FireEssence", 4, true);
    EXPECT_EQ(item->GetImage()->GetSprite()->Name(), "IMG_FireEssence");
    // The tables colour gems; essences take the default.
    EXPECT_EQ(item->GetImage()->SharedMaterial()->Name(), "Default");
    // The second Init on the same entry must replace both the sprite and the material of the
    // first.
    item->Init("Gems", 4, true);
    EXPECT_EQ(item->GetImage()->GetSprite()->Name(), "IMG_Gems");
    EXPECT_EQ(item->GetImage()->SharedMaterial()->Name(), "MAT_Currency_Gems");
    EXPECT_EQ(item->GetName(), "Gems");

    // A name outside the list keeps the sprite it had.
    ConsoleCapture console;
    item->Init("XP", 4, true);
    EXPECT_EQ(item->GetImage()->GetSprite()->Name(), "IMG_Gems");
    EXPECT_TRUE(console.Wrote("Could not find XP"));

    // This overload takes the text as it is: "+25" appears unchanged, without the x that a
    // positive number gets.
    item->Init("Trophies", std::string_view("+25"), true);
    EXPECT_EQ(item->m_amountText->Text(), "+25");
    EXPECT_EQ(item->m_amountTextShadow->Text(), "+25");
    EXPECT_EQ(item->GetImage()->GetSprite()->Name(), "IMG_Trophies");
}

}  // namespace
}  // namespace economy
