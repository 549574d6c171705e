#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "json/Json.h"
#include "json/Value.h"

// The development backend serves tests/fixtures/tables/texts_<language>.json. A local game
// asks its text table for every "#" key the code names and for the keys some game tables
// hold; a key missing there shows as the key itself and logs a "not present" line.
namespace shell {
namespace {

namespace fs = std::filesystem;

const fs::path k_fixtures = KARVO_FIXTURES_DIR;
const fs::path k_sources = k_fixtures.parent_path().parent_path();

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

json::Value ReadJson(const fs::path& path) {
    json::Value value;
    const json::Result read = json::Read(ReadText(path), value);
    EXPECT_TRUE(read) << path << ": " << read.Message();
    return value;
}

// The keys, without their "#", that a string literal of the client names whole ("#generic_retry").
std::set<std::string> KeysTheCodeNames() {
    static const std::regex literal(R"re("#([A-Za-z_][A-Za-z0-9_.]*)")re");
    std::set<std::string> keys;
    for (const char* folder : {"src", "app"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(k_sources / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            const std::string text = ReadText(entry.path());
            for (auto match = std::sregex_iterator(text.begin(), text.end(), literal); match != std::sregex_iterator();
                 ++match) {
                keys.insert((*match)[1].str());
            }
        }
    }
    return keys;
}

// The "#" keys of the game tables that the client hands to its text table as they stand.
std::set<std::string> KeysTheTablesName() {
    const json::Value tables = ReadJson(k_fixtures / "tables/props.json");
    std::set<std::string> keys;
    for (const auto& [type, tips] : tables["LoadingTips"].Members()) {
        for (const json::Value& tip : tips.Items()) {
            if (tip.IsString() && tip.Text().starts_with('#')) keys.insert(tip.Text().substr(1));
        }
    }
    return keys;
}

TEST(TextTables, HoldEveryKeyTheClientAsksFor) {
    std::set<std::string> wanted = KeysTheCodeNames();
    ASSERT_TRUE(wanted.contains("generic_retry")) << "the scan finds the code's keys";
    const std::set<std::string> fromTables = KeysTheTablesName();
    ASSERT_FALSE(fromTables.empty());
    wanted.insert(fromTables.begin(), fromTables.end());

    std::vector<std::string> languages;
    for (const fs::directory_entry& entry : fs::directory_iterator(k_fixtures / "tables")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("texts_") && name.ends_with(".json")) languages.push_back(name.substr(6, name.size() - 11));
    }
    for (const char* served : {"en", "es"}) {
        EXPECT_NE(std::find(languages.begin(), languages.end(), served), languages.end()) << served;
    }

    const json::Value english = ReadJson(k_fixtures / "tables/texts_en.json");
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        const json::Value texts = ReadJson(k_fixtures / ("tables/texts_" + language + ".json"));
        ASSERT_TRUE(texts.IsObject());
        for (const std::string& key : wanted) EXPECT_NE(texts.Find(key), nullptr) << key;
        // Every language says everything English says, and only that.
        for (const auto& [key, text] : english.Members()) EXPECT_NE(texts.Find(key), nullptr) << key;
        for (const auto& [key, text] : texts.Members()) {
            EXPECT_TRUE(text.IsString() && !text.Text().empty()) << key;
            EXPECT_NE(english.Find(key), nullptr) << key;
        }
    }
}

}  // namespace
}  // namespace shell
