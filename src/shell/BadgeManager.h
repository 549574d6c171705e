#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "shell/BadgeType.h"

namespace engine {
class Engine;
}

namespace platform {
class Preferences;
}

namespace shell {

// The badge counters, one per BadgeType, kept in the preference store
// ("BadgeNotification_" + type name), and for the creature badges the list of
// species still new ("BadgeNotification_" + type name + "List", a JSON array).
// Every change is announced before it is stored. Main thread only.
class BadgeManager {
public:
    static constexpr std::string_view k_keyPrefix = "BadgeNotification_";

    explicit BadgeManager(platform::Preferences& preferences) : m_preferences(preferences) {}

    // The engine's manager; made with these preferences on first use.
    static BadgeManager& Instance(engine::Engine& engine, platform::Preferences& preferences);
    // The manager made before; throws std::logic_error when there is none.
    static BadgeManager& Instance();
    // The engine's manager, null when none was made.
    static BadgeManager* Find(engine::Engine& engine);

    int GetCurrentValue(BadgeType pBadgeType) const;
    // pOverride: the counter becomes pQty; otherwise it changes by pQty.
    void UpdateBadge(BadgeType pBadgeType, int pQty, bool pOverride);
    void UpdateShopBadge(BadgeType pBadgeType, int num) { UpdateBadge(pBadgeType, num, true); }
    void ResetBadge(BadgeType pBadgeType);

    // The stored list; empty when absent. A stored entry that is not a JSON
    // array of texts is logged and read as empty.
    std::vector<std::string> GetCurrentNewAliensList(BadgeType pBadgeType) const;
    // Adds a species once and raises the counter by 1; a name already listed changes nothing.
    void UpdateAlienBadge(BadgeType pBadgeType, const std::string& pAlienName);
    // Removes a listed species and lowers the counter by 1; an unlisted name changes nothing.
    void RemoveSquadAlienBadge(BadgeType pBadgeType, const std::string& pAlienName);

    static std::string CounterKey(BadgeType type);
    static std::string ListKey(BadgeType type);

    // (type, new value), raised for every change, before it is stored.
    engine::Event<BadgeType, std::int32_t> OnBadgeValueChange;

private:
    void StoreList(BadgeType type, const std::vector<std::string>& list);

    platform::Preferences& m_preferences;
};

}  // namespace shell
