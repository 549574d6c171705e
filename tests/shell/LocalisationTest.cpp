/*
 * Checks the path of a text from its key to a label: LocKit chooses a language, loads a table and
 * fills placeholders, EmojiText rewrites emoji for the label, and Localize applies the table to
 * the labels below an object. LocKit is reached through a shared instance, so tests add the keys
 * they need and supply their own language sources instead of the device's.
 */
#include "shell/LocKit.h"

#include <gtest/gtest.h>

#include "data/GameTableRecords.h"
#include "engine/ui/Label.h"
#include "engine/testing/TestHarness.h"
#include "shell/EmojiText.h"
#include "shell/Localize.h"

namespace shell {
namespace {

class LocalisationTest : public ::testing::Test {
protected:
    LocKit& Texts() { return LocKit::Instance(); }

    // Replaces the three sources LocKit asks: the system language as a name such as "Spanish", the
    // player's choice, and the listed locales. The lambdas hold copies, so they stay valid after
    // this call.
    void UseLanguages(std::string system, std::optional<std::string> selected, std::vector<std::string> listed) {
        Texts().SetLanguageSources({
            [system] { return system; },
            [selected] { return selected; },
            [listed] {
                std::vector<data::LanguageInfo> languages;
                for (const std::string& locale : listed) {
                    // The third value is the position in the list: "en" gets 0 and "es" gets 1.
                    languages.push_back({locale, locale, static_cast<int>(languages.size())});
                }
                return languages;
            },
        });
    }

    engine::TestHarness m_harness;
};

// One leading "#" marks a key and is removed before the lookup, so "##inner" finds the key
// "#inner". Text without it is returned as it is, a missing key comes back with its "#", and a
// placeholder without an argument stays.
TEST_F(LocalisationTest, GetFillsNumberedPlaceholders) {
    Texts().AddKey("twice", "{1} and {1}");
    Texts().AddKey("third", "{1}-{2}-{3}");
    Texts().AddKey("#inner", "double");
    Texts().AddKey("chain", "{1}!");

    EXPECT_EQ(Texts().Get("#twice", {"a"}), "a and a");
    EXPECT_EQ(Texts().Get("#third", {"x", "y"}), "x-y-{3}");
    EXPECT_EQ(Texts().Get("##inner"), "double");
    // Placeholders are filled one number after another over the whole text: "{1}!" becomes "{2}!"
    // and then "b!". An argument that looks like a later placeholder is therefore filled too.
    EXPECT_EQ(Texts().Get("#chain", {"{2}", "b"}), "b!");
    EXPECT_EQ(Texts().Get("plain {1}", {"a"}), "plain {1}");
    EXPECT_EQ(Texts().Get("#missing"), "#missing");
}

// A listed choice wins over the system language; without a choice the system language is used if
// it is listed, otherwise English. German with only "en" and "es" listed gives "en".
TEST_F(LocalisationTest, SelectedLanguageFallsBackToEnglish) {
    struct Row {
        const char* system;
        std::optional<std::string> selected;
        std::vector<std::string> listed;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"German", std::nullopt, {"en", "es"}, "en"},
        {"Spanish", std::nullopt, {"en", "es"}, "es"},
        {"Spanish", std::string(""), {"en", "es"}, "es"},
        {"English", std::string("pt"), {"en", "es"}, "en"},
        {"English", std::string("es"), {"en", "es"}, "es"},
    };
    for (const Row& row : rows) {
        UseLanguages(row.system, row.selected, row.listed);
        EXPECT_EQ(Texts().CheckSelectedLanguage(), row.expected) << row.system;
    }
}

TEST_F(LocalisationTest, LoadReplacesTheTableAndRefusesNonObjects) {
    UseLanguages("Spanish", std::nullopt, {"en", "es"});
    // This key goes in before the load, to show that loading replaces the table instead of merging
    // into it.
    Texts().AddKey("fallback", "kept?");
    ASSERT_TRUE(Texts().LoadLocKit(R"({"hello":"hola"})"));
    EXPECT_TRUE(Texts().Initialized());
    EXPECT_EQ(Texts().Language(), "es");
    EXPECT_EQ(Texts().Get("#hello"), "hola");
    EXPECT_EQ(Texts().Get("#fallback"), "#fallback");

    // A failed load must leave the earlier table usable.
    EXPECT_FALSE(Texts().LoadLocKit("not json"));
    EXPECT_EQ(Texts().Get("#hello"), "hola");
}

TEST_F(LocalisationTest, EmojiBecomeSpritesAndFlagsAsterisks) {
    // These bytes are U+1F600, and the sprite name is that code point in lowercase hex. The flag
    // below is two regional indicators, each turned into one asterisk, while the accented letter
    // is no emoji and passes unchanged.
    EXPECT_EQ(EmojiText::Convert("a\xF0\x9F\x98\x80"), "a<sprite name=\"1f600\">");
    EXPECT_EQ(EmojiText::Convert("\xF0\x9F\x87\xAA\xF0\x9F\x87\xB8"), "**");
    EXPECT_EQ(EmojiText::Convert("\xC3\xA9"), "\xC3\xA9");

    engine::GameObject& object = m_harness->CreateObject("Label");
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetText("before");
    // These bytes encode a surrogate, which is not valid UTF-8. The conversion throws before the
    // label is touched, so its old text remains.
    EXPECT_THROW(EmojiText::SetEmojiText(label, "\xED\xA0\x80"), std::invalid_argument);
    EXPECT_EQ(label.Text(), "before");
}

// A starting Localize translates the "#" keys of every label below its object, inactive
// ones and copies included, and nothing else: not its plain texts, not the labels beside it.
TEST_F(LocalisationTest, LocalizeTranslatesTheKeysBelowItsObjectOnly) {
    Texts().AddKey("play", "Play");
    Texts().AddKey("quit", "Quit");
    engine::GameObject& outside = m_harness->CreateObject("Outside");
    engine::Label& beside = outside.AddComponent<engine::Label>();
    beside.SetText("#play");
    engine::GameObject& canvas = m_harness->CreateObject("Canvas");
    const auto labelOn = [](engine::GameObject& object, const std::string& text) -> engine::Label& {
        engine::Label& label = object.AddComponent<engine::Label>();
        label.SetText(text);
        return label;
    };
    engine::Label& play = labelOn(canvas.CreateChild("Play"), "#play");
    engine::GameObject& hidden = canvas.CreateChild("Hidden");
    hidden.SetActive(false);
    engine::Label& quit = labelOn(hidden.CreateChild("Quit"), "#quit");
    engine::Label& plain = labelOn(canvas, "12 coins");
    engine::Label& unknown = labelOn(canvas, "#unknown");
    // The copy is made before Localize exists, so it still carries the key "#quit" and has to be
    // translated on its own.
    engine::GameObject* copy = m_harness.GetEngine().Instantiate(hidden, &canvas);
    ASSERT_NE(copy, nullptr);

    canvas.AddComponent<Localize>();
    m_harness.Step();
    EXPECT_EQ(play.Text(), "Play");
    EXPECT_EQ(quit.Text(), "Quit");
    EXPECT_EQ(copy->GetComponentInChildren<engine::Label>(true)->Text(), "Quit");
    EXPECT_EQ(plain.Text(), "12 coins");
    EXPECT_EQ(unknown.Text(), "#unknown");
    EXPECT_EQ(beside.Text(), "#play");
}

}  // namespace
}  // namespace shell
