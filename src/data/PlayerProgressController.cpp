/*
 * Keeps the current profile and a clock offset in one shared instance, and answers each query from
 * whichever profile is current at the time of the call. Time comes from the installed device
 * clock, floored to seconds, plus an offset computed from a server reading, so a clock must be
 * installed before either is asked for. Setting a profile also connects the species catalogue to
 * the owned levels. A missing profile or entry ends a query with an exception instead of a default
 * value.
 */
#include "data/PlayerProgressController.h"

#include "data/OwnedSpeciesLevels.h"
#include "data/ProfileData.h"
#include "data/ProfileError.h"
#include "data/ProfileQueries.h"
#include "data/PropsData.h"
#include "data/SpeciesManager.h"
#include "json/Echo.h"
#include "logging/Console.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace data {
namespace {

// The catalogue's view of the owned levels: always the holder's current profile.
class CurrentProfileLevels final : public OwnedSpeciesLevels {
public:
    std::optional<int> GetOwnedLevel(std::string_view specieName) const override {
        // The local shared pointer keeps the profile alive while `level` points into it. Fetching
        // it on each call means a replaced profile is seen at once.
        const auto profile = PlayerProgressController::Instance().ProfileData();
        if (!profile || !profile->SpeciesDeck) return std::nullopt;
        const int* level = profile->SpeciesDeck->FindValue(std::string(specieName));
        if (level == nullptr) return std::nullopt;
        return *level;
    }
};

// An absent map and a missing key raise the same error. The result refers into the map itself, so
// it is valid only while that entry exists.
template <class Map>
const auto& RequireEntry(const std::optional<Map>& map, const typename Map::key_type& key, std::string_view what) {
    const auto* value = map ? map->FindValue(key) : nullptr;
    if (value == nullptr) throw ProfileError("the profile has no " + std::string(what));
    return *value;
}

// Whole seconds of a millisecond reading, rounded toward the past.
std::int64_t FloorSeconds(std::int64_t milliseconds) {
    const std::int64_t seconds = milliseconds / 1000;
    // Integer division truncates toward zero, so negative readings with a remainder need one step
    // down: -1500 gives -1 and then -2, while -2000 stays -2.
    return milliseconds % 1000 < 0 ? seconds - 1 : seconds;
}

} // namespace

PlayerProgressController& PlayerProgressController::Instance() {
    static PlayerProgressController instance;
    return instance;
}

void PlayerProgressController::SetProfileData(std::shared_ptr<data::ProfileData> profile) {
    if (!profile) {
        logging::Console::WriteLine("============== POLLO ==============");
        return;
    }
    m_pollo = std::move(profile);
    // One adapter serves every call, because it stores no profile and looks up the current one
    // itself.
    static const auto levels = std::make_shared<CurrentProfileLevels>();
    SpeciesManager::SetOwnedSpeciesLevels(levels);
}

void PlayerProgressController::SetDeviceClock(DeviceClock clock) { m_deviceClock = std::move(clock); }

std::int64_t PlayerProgressController::DeviceUnixMilliseconds() const {
    if (!m_deviceClock) throw std::logic_error("PlayerProgressController: no device clock installed");
    return m_deviceClock();
}

json::DateTime PlayerProgressController::DeviceUtcNow() const {
    return json::DateTime::FromUnixMilliseconds(DeviceUnixMilliseconds());
}

void PlayerProgressController::CalculateTimestampDifference(std::int64_t serverMilliseconds) {
    // With the server at 105900 ms and the device at 100200 ms the offset is 105 - 100 = 5. A
    // later device reading of 110999 ms then normalizes to 110 + 5 = 115.
    m_tsDifference = serverMilliseconds / 1000 - FloorSeconds(DeviceUnixMilliseconds());
}

std::int64_t PlayerProgressController::GetNormalizedTimestamp() const {
    return FloorSeconds(DeviceUnixMilliseconds()) + m_tsDifference;
}

const data::ProfileData& PlayerProgressController::RequireProfile() const {
    if (!m_pollo) throw ProfileError("there is no current profile");
    return *m_pollo;
}

int PlayerProgressController::GetCollectedDNA(board::ElementType element) const {
    const std::string name = PropsData::ElementName(element);
    return RequireEntry(RequireProfile().EssenceCollected, name,
                        "essences of " + json::Echo(name, "an element with a name"));
}

int PlayerProgressController::GetSpecieLevel(std::string_view specieName) const {
    return RequireEntry(RequireProfile().SpeciesDeck, std::string(specieName),
                        "species " + json::Echo(specieName, "with a name"));
}

int PlayerProgressController::GetCurrentWorld() const { return ProfileQueries::GetCurrentWorld(RequireProfile()); }

int PlayerProgressController::GetCurrentNode() const { return ProfileQueries::GetCurrentNode(RequireProfile()); }

int PlayerProgressController::GetCompletedNodes(int world) const {
    return ProfileQueries::GetWorldCompletedNodes(RequireProfile(), world);
}

int PlayerProgressController::GetCurrentStage() const {
    const auto tables = PropsData::Instance().Tables();
    return ProfileQueries::GetCurrentLevel(RequireProfile(), *tables);
}

std::vector<AlienData> PlayerProgressController::CurrentSquadAliens() const {
    const data::ProfileData& profile = RequireProfile();
    const auto& squad = RequireEntry(profile.Squads, profile.CurrentSquad, "squad " + std::to_string(profile.CurrentSquad));
    std::vector<AlienData> aliens;
    for (const auto& [slot, specie] : squad) {
        // The marker must be skipped before the lookups below, which would throw for a name that
        // is not in the decks.
        if (specie == "empty") continue;
        AlienData alien;
        alien.Name = specie;
        // A squad member needs an entry in both decks; if either is missing, the exception
        // discards the whole list. The level is copied unchanged, including -1 for a species still
        // hatching.
        alien.Level = RequireEntry(profile.SpeciesDeck, specie, "species " + json::Echo(specie, "with a name"));
        alien.DadudErivi = RequireEntry(profile.SpeciesProgressDeck, specie,
                                        "progress of species " + json::Echo(specie, "with a name"))
                               .MagicVovorIvar;
        aliens.push_back(std::move(alien));
    }
    return aliens;
}

void PlayerProgressController::Reset() {
    m_pollo.reset();
    m_tsDifference = 0;
    // Reading the time throws again until a new clock is installed. The catalogue keeps its
    // adapter, which reports no owned level while there is no profile.
    m_deviceClock = nullptr;
}

} // namespace data
