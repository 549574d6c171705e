#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "devbackend/CommandEndpoint.h"
#include "json/DateTime.h"

namespace data {
class RandomSource;
}

namespace devbackend {

// The backend's side of the two server-decided start-up commands, as handlers of the
// command route:
//   "FillDefaultProfile"  a new account gets the default profile (the fixtures' own unless
//                         a test set another) with fresh daily and weekly missions, whose
//                         reload times lie ahead of the backend's clock; an account that
//                         has a profile keeps it.
//   "GetNewMissions"      the argument true or false (force); the shared assignment rule
//                         renews the missions that are due (all of them when forced).
// Both answer OK with the rule's events; a refusal (CommandEndpoint::CommandRefused) leaves
// the account's profile as it was.
//
// The clock is the backend's own, not the command's "ts": real UTC time unless a test
// sets one. Safe to call from any thread; calls are serialised.
class ProfileHandlers {
public:
    // UTC now.
    using Clock = std::function<json::DateTime()>;

    static constexpr std::string_view k_defaultProfileFile = "devbackend/default-profile.json";
    static constexpr std::string_view k_tablesFile = "tables/props.json";

    ProfileHandlers();
    ~ProfileHandlers();
    ProfileHandlers(const ProfileHandlers&) = delete;
    ProfileHandlers& operator=(const ProfileHandlers&) = delete;

    // Reads the default profile and the game tables of a fixtures folder. Answers an error
    // text; empty on success.
    std::string Load(const std::filesystem::path& fixturesFolder);
    // Each half of Load: the fixtures' default profile, and the mission rule's tables
    // (Missions and Gameplay) taken from a loaded set.
    std::string LoadDefaultProfile(const std::filesystem::path& fixturesFolder);
    std::string SetTables(const data::GameTables& tables);

    // What "FillDefaultProfile" hands a new account from now on; none: the fixtures'
    // default profile again.
    void SetDefaultProfile(std::optional<data::ProfileData> profile);
    // The profile a new account gets now (before its counters and missions are set):
    // the one set, else the fixtures'; none when neither is there.
    std::optional<data::ProfileData> DefaultProfile() const;
    // Adds both handlers to the command route; this object must outlive it.
    void Register(CommandEndpoint& commands);

    void SetClock(Clock clock);
    json::DateTime Now() const;
    // Every draw of the mission rules; a fixed-seed generator until replaced, so the
    // backend's draws repeat run to run.
    void SetRandom(std::unique_ptr<data::RandomSource> random);

    CommandEndpoint::Outcome FillDefaultProfile(CommandEndpoint::Context& context);
    CommandEndpoint::Outcome GetNewMissions(CommandEndpoint::Context& context);

private:
    // Runs the assignment rule on `profile`, which the callers pass as a copy and keep
    // only when the rule went through; a rule that fails refuses the command with 500.
    CommandEndpoint::Outcome Assign(data::ProfileData& profile, bool force);

    // Locked.
    const std::optional<data::ProfileData>& CurrentDefault() const;

    mutable std::mutex m_mutex;
    std::optional<data::ProfileData> m_fixtureProfile;
    std::optional<data::ProfileData> m_setProfile;
    // Only the tables the mission rule reads: Missions and Gameplay. Without a species
    // catalogue a "winColorTeam" mission keeps its condition.
    data::GameTables m_tables;
    bool m_tablesLoaded = false;
    Clock m_clock;
    std::unique_ptr<data::RandomSource> m_random;
};

}  // namespace devbackend
