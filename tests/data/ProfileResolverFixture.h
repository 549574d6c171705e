/*
 * Gives the resolver tests loaded tables, a fixture profile, a clock they can set and a way to run
 * one rule and check its whole effect. Before a test, SetUp loads the fixture tables through
 * PropsData, and Resolver then builds a resolver over the tables held at that moment. Run makes a
 * fresh profile, applies the rule to it and compares it as JSON text with the expected one. A
 * scripted random source and a helper that edits one Gameplay value make draws and table settings
 * predictable.
 */
#pragma once

#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "data/PropsData.h"
#include "data/RandomSource.h"
#include "data/TablesFixture.h"
#include "json/Json.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data::testing {

// Answers the draws it was given, in order, then 0.
class ScriptedRandom final : public RandomSource {
public:
    // Not explicit, so a braced list of draws can be passed where a ScriptedRandom is expected.
    ScriptedRandom(std::initializer_list<double> draws) : m_draws(draws) {}
    explicit ScriptedRandom(const std::vector<double>& draws) : m_draws(draws.begin(), draws.end()) {}
    double NextDouble() override {
        // Draws past the end of the script are counted too, so a test can see that a rule drew
        // more often than planned.
        ++draws;
        if (m_draws.empty()) return 0.0;
        const double next = m_draws.front();
        m_draws.pop_front();
        return next;
    }
    int draws = 0;

private:
    std::deque<double> m_draws;
};

// The fixture tables with one Gameplay value replaced (or removed, for nullopt).
inline json::Value TablesWithGameplay(json::Value tables, std::string_view name, std::optional<double> value) {
    json::Value gameplay = tables["Gameplay"];
    if (value) {
        // Both fields get the same number, so the outcome does not depend on which one is read.
        gameplay.Set(name, json::Value::MakeObject({{"Value", json::Value(*value)}, {"Pollo", json::Value(*value)}}));
    } else {
        gameplay = Without(gameplay, name);
    }
    tables.Set("Gameplay", std::move(gameplay));
    return tables;
}

// Rules over loaded tables, the fixture profile and a fixed device clock.
class RulesTest : public TablesTest {
protected:
    // 2024-03-01T10:00:00Z, between the fixture's energy stamp and its nest's hatch time.
    static constexpr std::int64_t k_now = 1709287200;

    void SetUp() override {
        TablesTest::SetUp();
        UseTables(FixtureTables());
    }

    // Loads through the shared PropsData instance, so the tables outlast the test; SetUp therefore
    // loads the fixture again. If loading fails, m_tables keeps the earlier tables.
    void UseTables(const json::Value& document) {
        const json::Result result = PropsData::Instance().LoadProps(json::Write(document));
        ASSERT_TRUE(result) << result.Message();
        m_tables = PropsData::Instance().Tables();
    }

    const GameTables& Tables() const { return *m_tables; }
    const std::shared_ptr<const GameTables>& SharedTables() const { return m_tables; }

    // Tables are captured by value and the clock by pointer: a later UseTables does not reach an
    // existing resolver, but a change to m_deviceNow does. The resolver must not outlive the test
    // object.
    ProfileResolver Resolver() const {
        auto tables = m_tables;
        const json::DateTime* clock = &m_deviceNow;
        return ProfileResolver([tables] { return tables; }, [clock] { return *clock; });
    }

    static ProfileData FixtureProfile() {
        // The file is read once and handed out as copies, so changes made by one test do not reach
        // the next.
        static const ProfileData profile = [] {
            ProfileData read;
            const json::Result result = json::Read(ReadFixture("profiles/profile.json"), read);
            EXPECT_TRUE(result) << result.Message();
            return read;
        }();
        return profile;
    }

    static std::string Text(const ProfileData& profile) { return json::Write(profile); }

    // One row of a rule's table: the fixture profile after `given`, the argument, and the
    // result and change expected (none: the profile must stay byte-identical).
    struct RuleCase {
        std::string what;
        std::string argument;
        std::function<void(ProfileData&)> given;
        ProfileResolverResult result;
        std::function<void(ProfileData&)> change;
    };

    ProfileResolverResponse Run(ProfileResolver::Rule rule, const RuleCase& c, std::int64_t now = k_now) const {
        ProfileData profile = FixtureProfile();
        if (c.given) c.given(profile);
        // Copied after `given` and before the rule runs, so `change` describes the rule's effect
        // alone.
        ProfileData expected = profile;
        if (c.change) c.change(expected);
        const ProfileResolverResponse response = (Resolver().*rule)(profile, c.argument, now, "");
        EXPECT_EQ(response.result, c.result) << c.what;
        EXPECT_EQ(Text(profile), Text(expected)) << c.what;
        // The profile in the response must match the one changed in place, on refusals too.
        EXPECT_EQ(Text(response.profile), Text(profile)) << c.what;
        return response;
    }

    static std::vector<int> MissionIds(const std::vector<Mission>& missions) {
        std::vector<int> ids;
        for (const Mission& mission : missions) ids.push_back(mission.Id);
        return ids;
    }

    static std::vector<std::string> EventTypes(const ProfileResolverResponse& response) {
        std::vector<std::string> types;
        // An event without a type becomes an empty string, which keeps the positions in line with
        // the response.
        for (const auto& event : response.es) types.push_back(event.type.value_or(""));
        return types;
    }

    json::DateTime m_deviceNow = json::DateTime::FromUnixSeconds(k_now);

private:
    std::shared_ptr<const GameTables> m_tables;
};

} // namespace data::testing
