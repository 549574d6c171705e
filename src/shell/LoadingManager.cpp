/*
 * Fills the loading screen: a picture and a line of text chosen by loading type, a status text and
 * a progress bar. SetLoadingType takes a tip from the game tables, or the two player ids for a PVP
 * match, and instantiates the matching picture under the loading container. SetProgress works
 * apart from that, stretching the bar and passing each accepted value on to listeners.
 */
#include "shell/LoadingManager.h"

#include <algorithm>
#include <random>
#include <variant>

#include "battle/rules/MatchSetupData.h"
#include "data/GameTables.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/ObjectTemplate.h"
#include "shell/LocKit.h"

namespace shell {
namespace {

// Loading tips are decoration: an unseeded engine is enough.
std::mt19937& TipRandom() {
    // Seeded once, on the first call; later picks continue the same sequence.
    static std::mt19937 random{std::random_device{}()};
    return random;
}

std::string PickTip(LoadingType type) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    if (!tables->LoadingTips.Has()) {
        return {};
    }
    const auto& tips = *tables->LoadingTips;
    const auto found = tips.find(std::string(LoadingTypeName(type)));
    if (found == tips.end() || found->second.empty()) {
        return {};
    }
    // Both bounds are inclusive, so three tips give an index from 0 to 2. The empty check above
    // keeps the subtraction from wrapping around.
    std::uniform_int_distribution<std::size_t> pick(0, found->second.size() - 1);
    return found->second[pick(TipRandom())];
}

std::string VersusLine() {
    const auto& match = battle::MatchSetupData::Instance().MatchData();
    // Without match data, or with a match of another kind, the pointer is null and the line stays
    // empty.
    const auto* pvp = match ? std::get_if<battle::PVPMatchData>(&*match) : nullptr;
    if (pvp == nullptr) {
        return {};
    }
    const std::string second = pvp->Player2 ? pvp->Player2->publicID : std::string();
    const std::string first = pvp->Player1 ? pvp->Player1->publicID : std::string();
    return second + "\n vs \n" + first;
}

}  // namespace

// The keys must be spelled as LoadingTypeName returns them, since SetLoadingType looks the path up
// by that name.
LoadingManager::LoadingManager() {
    m_loadingTemplates.insert_or_assign("Default", "LoadingScreens/LoadingScreen_BackBattle");
    m_loadingTemplates.insert_or_assign("Splash", "LoadingScreens/LoadingScreen_BackBattle");
    m_loadingTemplates.insert_or_assign("PVE", "LoadingScreens/LoadingScreen_Battle");
    m_loadingTemplates.insert_or_assign("Quest", "LoadingScreens/LoadingScreen_Quest");
    m_loadingTemplates.insert_or_assign("Titan", "LoadingScreens/LoadingScreen_Titan");
    m_loadingTemplates.insert_or_assign("PVP", "LoadingScreens/LoadingScreen_Versus");
    m_loadingTemplates.insert_or_assign("Worldmap", "LoadingScreens/LoadingScreen_BackBattle");
}

void LoadingManager::SetLoadingType(LoadingType pLoadingType) {
    if (pLoadingType == LoadingType::Splash) {
        return;
    }
    const std::string tip = PickTip(pLoadingType);
    if (engine::Label* flavor = m_flavorText.Get()) {
        // A tip starting with "#" is looked up as a text key; other tips, the empty one included,
        // come back unchanged.
        flavor->SetText(pLoadingType == LoadingType::PVP ? VersusLine() : LocKit::Instance().Get(tip));
    }
    const auto path = m_loadingTemplates.find(std::string(LoadingTypeName(pLoadingType)));
    if (path == m_loadingTemplates.end()) {
        return;
    }
    if (auto picture = GetEngine().Resources().Load<engine::ObjectTemplate>(path->second)) {
        GetEngine().Instantiate(*picture, m_loadingCnt.Get());
    }
}

void LoadingManager::SetProgress(float progress) {
    // The start value of -1 lets a first progress of 0 through. An equal value also passes and is
    // announced again.
    if (progress < m_currentProgress) {
        return;
    }
    engine::GameObject* bar = m_levelProgressParent.Get();
    engine::GameObject* fill = m_levelProgress.Get();
    if (bar != nullptr) {
        engine::GameObject* holder = bar->Parent();
        if (fill != nullptr) {
            // The fill leaves the bar before the bar is scaled and returns afterwards; left
            // inside, it would be stretched along with it.
            fill->SetParent(holder, true);
            fill->SetLocalScale({1.f, 1.f, 1.f});
        }
        bar->SetLocalScale({std::min(progress, 1.f), 1.f, 1.f});
        if (fill != nullptr) {
            fill->SetParent(bar, true);
        }
    }
    // The stored value is not capped: after 1.2 the bar stands at full width and a later 1.1 is
    // ignored. It is set before the event, so listeners already read the new value from
    // CurrentProgress.
    m_currentProgress = progress;
    OnProgressShown.Invoke(progress);
}

void LoadingManager::SetText(std::string text) {
    if (engine::Label* label = m_loadingText.Get()) {
        label->SetText(std::move(text));
    }
}

void LoadingManager::DeclareAssetFields(AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_levelProgress);
    fields.Reference(m_levelProgressParent);
    fields.Reference(m_loadingCnt);
}

}  // namespace shell
