#pragma once

#include "data/PropsData.h"
#include "data/SpeciesManager.h"
#include "json/Json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace data::testing {

inline std::string ReadFixture(std::string_view relativePath) {
    std::ifstream in(std::string(KARVO_FIXTURES_DIR) + "/" + std::string(relativePath), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixture game tables, as text and as a generic value to derive variants from.
inline const std::string& FixtureTablesText() {
    static const std::string text = ReadFixture("tables/props.json");
    return text;
}

inline const json::Value& FixtureTables() {
    static const json::Value document = [] {
        json::Value parsed;
        const auto result = json::Read(FixtureTablesText(), parsed);
        EXPECT_TRUE(result) << result.Message();
        return parsed;
    }();
    return document;
}

// A copy of an object with one member removed.
inline json::Value Without(const json::Value& object, std::string_view key) {
    std::vector<json::Value::Member> members;
    for (const auto& member : object.Members())
        if (member.first != key) members.push_back(member);
    return json::Value::MakeObject(std::move(members));
}

// A copy of an object with one member set (replaced in place, or appended).
inline json::Value With(const json::Value& object, std::string_view key, json::Value value) {
    json::Value copy = object;
    copy.Set(key, std::move(value));
    return copy;
}

// Every test starts from tables that were never loaded and no registered sources.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void LoadFixture() {
        const auto result = PropsData::Instance().LoadProps(FixtureTablesText());
        ASSERT_TRUE(result) << result.Message();
    }

private:
    static void Clear() {
        PropsData::Instance().Reset();
        SpeciesManager::SetOwnedSpeciesLevels(nullptr);
        SpeciesManager::SetSpriteAtlas(nullptr);
    }
};

} // namespace data::testing
