/*
 * Keeps badge counters and lists of new species in the preference store, and announces counter
 * changes through one event. There is one manager per engine, held in a service slot and made by
 * the first Instance call that passes preferences. The species methods edit the stored list first
 * and then move the counter by one through UpdateBadge, so repeated adds or removes of a name do
 * not count twice.
 */
#include "shell/BadgeManager.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/Engine.h"
#include "json/Json.h"
#include "logging/Console.h"
#include "logging/Logger.h"
#include "platform/Preferences.h"

namespace shell {
namespace {

struct BadgeManagerSlot {
    std::unique_ptr<BadgeManager> manager;
};

}  // namespace

// The preferences matter on the first call alone; later calls return the existing manager and
// ignore them. The manager keeps a reference, so the store must outlive it.
BadgeManager& BadgeManager::Instance(engine::Engine& engine, platform::Preferences& preferences) {
    BadgeManagerSlot& slot = engine.Services().Get<BadgeManagerSlot>();
    if (!slot.manager) {
        slot.manager = std::make_unique<BadgeManager>(preferences);
    }
    return *slot.manager;
}

BadgeManager* BadgeManager::Find(engine::Engine& engine) {
    BadgeManagerSlot* slot = engine.Services().Find<BadgeManagerSlot>();
    return slot ? slot->manager.get() : nullptr;
}

BadgeManager& BadgeManager::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    BadgeManager* manager = engine ? Find(*engine) : nullptr;
    if (!manager) {
        throw std::logic_error("BadgeManager used before the start-up made it");
    }
    return *manager;
}

std::string BadgeManager::CounterKey(BadgeType type) { return std::string(k_keyPrefix) + BadgeTypeName(type); }

std::string BadgeManager::ListKey(BadgeType type) { return CounterKey(type) + "List"; }

int BadgeManager::GetCurrentValue(BadgeType pBadgeType) const {
    return m_preferences.GetInt(CounterKey(pBadgeType), 0);
}

// With a stored 3, a pQty of -1 without override gives 2, and a pQty of 5 with override gives 5.
// During the announcement GetCurrentValue still returns 3, so listeners must use the value they
// are handed.
void BadgeManager::UpdateBadge(BadgeType pBadgeType, int pQty, bool pOverride) {
    // Differences wrap rather than overflow; a counter is never near the limits in play.
    const int value = pOverride ? pQty
                                : static_cast<int>(static_cast<std::uint32_t>(GetCurrentValue(pBadgeType)) +
                                                   static_cast<std::uint32_t>(pQty));
    OnBadgeValueChange.Invoke(pBadgeType, value);
    m_preferences.SetInt(CounterKey(pBadgeType), value);
}

void BadgeManager::ResetBadge(BadgeType pBadgeType) {
    OnBadgeValueChange.Invoke(pBadgeType, 0);
    // With the key gone, the next read falls back to 0. The species list has its own key and
    // stays.
    m_preferences.DeleteKey(CounterKey(pBadgeType));
}

std::vector<std::string> BadgeManager::GetCurrentNewAliensList(BadgeType pBadgeType) const {
    const std::string key = ListKey(pBadgeType);
    if (!m_preferences.HasKey(key)) {
        return {};
    }
    std::vector<std::string> list;
    json::Result read = json::Read(m_preferences.GetString(key), list);
    if (!read) {
        logging::Logger::Instance().Error("[BadgeManager] " + key + " is not a list of names: " + read.Message());
        // Returns a fresh empty list, so entries read before the failure are not passed on.
        return {};
    }
    return list;
}

void BadgeManager::StoreList(BadgeType type, const std::vector<std::string>& list) {
    m_preferences.SetString(ListKey(type), json::Write(list));
}

void BadgeManager::UpdateAlienBadge(BadgeType pBadgeType, const std::string& pAlienName) {
    std::vector<std::string> list = GetCurrentNewAliensList(pBadgeType);
    if (std::find(list.begin(), list.end(), pAlienName) != list.end()) {
        return;
    }
    list.push_back(pAlienName);
    logging::Console::WriteLine("[BadgeManager] UpdateAlienSquadBadge " + BadgeTypeName(pBadgeType) + ": " +
                                json::Write(list));
    StoreList(pBadgeType, list);
    UpdateBadge(pBadgeType, 1, false);
}

void BadgeManager::RemoveSquadAlienBadge(BadgeType pBadgeType, const std::string& pAlienName) {
    std::vector<std::string> list = GetCurrentNewAliensList(pBadgeType);
    auto found = std::find(list.begin(), list.end(), pAlienName);
    if (found == list.end()) {
        return;
    }
    list.erase(found);
    StoreList(pBadgeType, list);
    UpdateBadge(pBadgeType, -1, false);
}

}  // namespace shell
