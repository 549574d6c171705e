/*
 * Answers the two commands that give a new account its profile and renew missions. The default
 * profile and the game tables must be stored first, by Load or by its two halves; until both are
 * there FillDefaultProfile refuses with 503. Both handlers let Assign work on a copy and move it
 * into the context only once Assign has returned, so an exception leaves the account untouched.
 * One mutex guards the profiles, tables, clock and random source, and a handler holds it from its
 * first read of them to its return.
 */
#include "devbackend/ProfileHandlers.h"

#include <chrono>
#include <exception>
#include <vector>

#include "analytics/schema/StringifiedEvent.h"
#include "data/MissionAssigner.h"
#include "data/RandomSource.h"
#include "devbackend/FixtureTables.h"
#include "devbackend/SeededRandom.h"
#include "json/Json.h"

namespace devbackend {
namespace {

using Refused = CommandEndpoint::CommandRefused;

constexpr std::uint64_t k_randomSeed = 0x6b6172766f;

// The backend stands for a remote server: its clock is the machine's, not the client's
// injected one.
json::DateTime SystemUtcNow() {
    // system_clock counts from the Unix epoch, so the span converts straight to Unix milliseconds;
    // the cast drops anything finer.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return json::DateTime::FromUnixMilliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

ProfileHandlers::ProfileHandlers() : m_clock(SystemUtcNow), m_random(std::make_unique<SeededRandom>(k_randomSeed)) {}

// Defined here because the header only forward-declares data::RandomSource, and destroying the
// unique_ptr needs the whole type.
ProfileHandlers::~ProfileHandlers() = default;

std::string ProfileHandlers::Load(const std::filesystem::path& fixturesFolder) {
    // Each half stores its own result: when the tables fail after this line, the default profile
    // just read stays in place.
    if (std::string error = LoadDefaultProfile(fixturesFolder); !error.empty()) return error;
    FixtureTables file(fixturesFolder / k_tablesFile);
    const std::shared_ptr<const FixtureTables::Snapshot> tables = file.Current();
    if (!tables->parsed) return "the game tables: " + tables->error;
    return SetTables(*tables->tables);
}

std::string ProfileHandlers::LoadDefaultProfile(const std::filesystem::path& fixturesFolder) {
    const std::optional<std::string> profileText = ReadFixtureFile(fixturesFolder / k_defaultProfileFile);
    if (!profileText) return "the default profile " + std::string(k_defaultProfileFile) + " is missing";
    // Reading and parsing go into a local before the lock is taken, so a broken file keeps the
    // former profile and no command waits for the disk.
    data::ProfileData profile;
    if (auto result = json::Read(*profileText, profile); !result) return "the default profile: " + result.Message();
    std::lock_guard lock(m_mutex);
    m_fixtureProfile = std::move(profile);
    return {};
}

std::string ProfileHandlers::SetTables(const data::GameTables& tables) {
    if (!tables.Missions.Has()) return "the game tables have no Missions table";
    std::lock_guard lock(m_mutex);
    m_tables.Missions.Set(*tables.Missions);
    m_tables.Gameplay = tables.Gameplay;
    m_tablesLoaded = true;
    return {};
}

void ProfileHandlers::SetDefaultProfile(std::optional<data::ProfileData> profile) {
    std::lock_guard lock(m_mutex);
    m_setProfile = std::move(profile);
}

std::optional<data::ProfileData> ProfileHandlers::DefaultProfile() const {
    std::lock_guard lock(m_mutex);
    // The returned copy is made before the guard releases the mutex.
    return CurrentDefault();
}

// Returns a reference to a member, not a copy, so the caller must hold m_mutex for as long as it
// uses the result.
const std::optional<data::ProfileData>& ProfileHandlers::CurrentDefault() const {
    return m_setProfile ? m_setProfile : m_fixtureProfile;
}

void ProfileHandlers::Register(CommandEndpoint& commands) {
    commands.RegisterHandler("FillDefaultProfile",
                             [this](CommandEndpoint::Context& context) { return FillDefaultProfile(context); });
    commands.RegisterHandler("GetNewMissions",
                             [this](CommandEndpoint::Context& context) { return GetNewMissions(context); });
}

void ProfileHandlers::SetClock(Clock clock) {
    std::lock_guard lock(m_mutex);
    // Now and the handlers call m_clock without a check, so an empty clock is replaced by the
    // system one here.
    m_clock = clock ? std::move(clock) : Clock(SystemUtcNow);
}

json::DateTime ProfileHandlers::Now() const {
    std::lock_guard lock(m_mutex);
    // The clock runs with m_mutex held; a clock that called back into this object would deadlock.
    return m_clock();
}

void ProfileHandlers::SetRandom(std::unique_ptr<data::RandomSource> random) {
    std::lock_guard lock(m_mutex);
    m_random = random ? std::move(random) : std::make_unique<SeededRandom>(k_randomSeed);
}

// An account with a profile returns before any other check, so it gets its OK even when no default
// profile or tables are loaded.
CommandEndpoint::Outcome ProfileHandlers::FillDefaultProfile(CommandEndpoint::Context& context) {
    // The argument (the empty text) carries nothing.
    if (context.profileStored) return {};
    std::lock_guard lock(m_mutex);
    const std::optional<data::ProfileData>& defaultProfile = CurrentDefault();
    if (!defaultProfile) throw Refused(503, "FillDefaultProfile: no default profile loaded");
    if (!m_tablesLoaded) throw Refused(503, "FillDefaultProfile: no game tables loaded");

    data::ProfileData profile = *defaultProfile;
    // One reading serves all the counters, so they start at the same second.
    const std::int64_t nowSeconds = m_clock().ToUnixSeconds();
    // Counters regenerate from the moment the account is made.
    for (std::optional<data::GameProperty>* counter :
         {&profile.Energy, &profile.TitanLife, &profile.FreeMetalChests, &profile.FreeDiamondChests}) {
        // A counter that the default profile lacks stays absent; it is not created here.
        if (*counter) (*counter)->ts = nowSeconds;
    }
    CommandEndpoint::Outcome outcome = Assign(profile, false);
    context.profile = std::move(profile);
    return outcome;
}

CommandEndpoint::Outcome ProfileHandlers::GetNewMissions(CommandEndpoint::Context& context) {
    // Strictly a JSON boolean: the reader would also take 1 or "true" for one.
    json::Value argument;
    const bool readable = static_cast<bool>(json::Read(context.arguments, argument));
    if (!readable || !argument.IsBool()) throw Refused(400, "GetNewMissions: the argument must be true or false");
    if (!context.profileStored) throw Refused(409, "GetNewMissions: the account has no profile yet");

    std::lock_guard lock(m_mutex);
    data::ProfileData profile = context.profile;
    CommandEndpoint::Outcome outcome = Assign(profile, argument.AsBool().value_or(false));
    context.profile = std::move(profile);
    return outcome;
}

// Reads the tables, the random source and the clock, so the caller must hold m_mutex.
CommandEndpoint::Outcome ProfileHandlers::Assign(data::ProfileData& profile, bool force) {
    CommandEndpoint::Outcome outcome;
    const data::MissionAssigner::Context rules{m_tables, *m_random, m_clock()};
    try {
        data::MissionAssigner::assign(profile, force, outcome.es, rules);
    } catch (const std::exception& error) {
        // Any standard exception of the rule becomes a refusal with its text; events gathered up
        // to then are dropped with the local outcome.
        throw Refused(500, std::string("mission assignment failed: ") + error.what());
    }
    return outcome;
}

}  // namespace devbackend
