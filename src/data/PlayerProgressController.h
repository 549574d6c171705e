#pragma once

#include "board/rules/ElementType.h"
#include "data/AlienData.h"
#include "json/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace data {

struct ProfileData;

// The process-wide holder of the one current profile and of the offset between the
// server's clock and the device's. Every timer and every profile rule takes the current
// time from GetNormalizedTimestamp. Used from the main loop only.
//
// The device clock is injected (the platform layer installs the real one at start-up;
// tests install a fixed one): nothing here reads the system clock.
class PlayerProgressController {
public:
    // The device's current UTC time in Unix milliseconds.
    using DeviceClock = std::function<std::int64_t()>;

    static PlayerProgressController& Instance();

    // The current profile; null until the first reply that carries one. Rules change it
    // in place; a reply replaces it, and whoever kept the old one keeps the old state.
    std::shared_ptr<data::ProfileData> ProfileData() const { return m_pollo; }
    // Replaces the current profile. A null profile is refused: the previous one stays
    // and "============== POLLO ==============" goes to the console.
    void SetProfileData(std::shared_ptr<data::ProfileData> profile);

    void SetDeviceClock(DeviceClock clock);
    // The device clock's reading. Throws std::logic_error when no clock is installed.
    json::DateTime DeviceUtcNow() const;

    // Server clock minus device clock, in whole seconds; 0 until a login sets it.
    std::int64_t tsDifference() const { return m_tsDifference; }
    // Called by each login that reports the server's time: the server's milliseconds,
    // truncated toward zero to seconds, minus the device's whole Unix seconds.
    void CalculateTimestampDifference(std::int64_t serverMilliseconds);
    // The current server time in whole Unix seconds: the device's whole seconds plus
    // tsDifference.
    std::int64_t GetNormalizedTimestamp() const;

    // Queries on the current profile. Each throws ProfileError when there is no profile
    // or it lacks the key asked for, and TablesError when the current tables lack a row.
    int GetCollectedDNA(board::ElementType element) const;
    int GetSpecieLevel(std::string_view specieName) const;
    int GetCurrentWorld() const;
    int GetCurrentNode() const;
    int GetCompletedNodes(int world) const;
    int GetCurrentStage() const; // the level number played at the current node
    // The current squad as battle entries, in slot order, empty slots skipped: name,
    // owned level and bonus coins; every other member zero or absent.
    std::vector<AlienData> CurrentSquadAliens() const;

    // Back to the state before first use: no profile, no offset, no clock (tests).
    void Reset();

private:
    PlayerProgressController() = default;

    const data::ProfileData& RequireProfile() const;
    std::int64_t DeviceUnixMilliseconds() const;

    std::shared_ptr<data::ProfileData> m_pollo;
    std::int64_t m_tsDifference = 0;
    DeviceClock m_deviceClock;
};

} // namespace data
