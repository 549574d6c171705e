/*
 * Fills one world card from the game tables and the player's profile. SetWorld does all of it in
 * one pass: it picks the title, decides whether the world is open, sets the button, lock and
 * effect to match, and writes the progress texts. Nothing is kept between calls, so a change in
 * progress shows after the next call.
 */
#include "modes/WorldItem.h"

#include <memory>
#include <string>

#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "data/ProfileQueries.h"
#include "data/PropsData.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/LocKit.h"

namespace modes {
namespace {

// The same text goes to each label in the list; empty references are skipped.
void ShowOn(const std::vector<engine::Ref<engine::Label>>& labels, const std::string& text) {
    for (const engine::Ref<engine::Label>& label : labels) {
        if (engine::Label* shown = label.Get()) shown->SetText(text);
    }
}

}  // namespace

void WorldItem::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.List(m_worldTittle);
    fields.List(m_worldTittleShadow);
    fields.List(m_worldProgressionStage);
    fields.List(m_worldProgressionStars);
    fields.Reference(m_lock);
    fields.Reference(m_vfx);
}

void WorldItem::SetWorld(int index, int currentWorld, const data::ProfileData& profile) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    const data::WorldInfo* world = tables->Worlds.Has() ? tables->Worlds->FindValue(index) : nullptr;
    shell::LocKit& texts = shell::LocKit::Instance();
    const std::string name = world ? texts.Get("#" + world->WorldName) : texts.Get("#world_coming_soon");
    ShowOn(m_worldTittle, name);
    ShowOn(m_worldTittleShadow, name);

    // The table check keeps the coming-soon card locked even when currentWorld has reached its
    // index.
    const bool unlocked = index <= currentWorld && world != nullptr;
    if (engine::Button* button = m_worldButton.Get()) button->SetInteractable(unlocked);
    if (engine::Image* lock = m_lock.Get()) lock->GetGameObject().SetActive(!unlocked);
    if (engine::Image* vfx = m_vfx.Get()) vfx->GetGameObject().SetActive(unlocked);

    // Placeholders for a locked card, whose totals stay unknown to the player.
    std::string stages = "0/?";
    std::string stars = "0/??";
    if (unlocked) {
        int completed = 0;
        if (index < currentWorld) {
            // A passed world counts every reached node, won or not.
            if (profile.NodesStatus) {
                if (const auto progress = profile.NodesStatus->find(index); progress != profile.NodesStatus->end()) {
                    completed = static_cast<int>(progress->second.Nodes.size());
                }
            }
        } else {
            completed = data::ProfileQueries::GetWorldCompletedNodes(profile, index);
        }
        // `unlocked` implies that `world` is not null. Each node gives up to 3 stars, so 20 nodes
        // show a total of 60.
        const int nodes = static_cast<int>(world->Nodes.size());
        stages = std::to_string(completed) + "/" + std::to_string(nodes);
        stars = std::to_string(data::ProfileQueries::GetWorldStars(profile, index)) + "/" + std::to_string(3 * nodes);
    }
    ShowOn(m_worldProgressionStage, texts.Get("#stage") + " " + stages);
    ShowOn(m_worldProgressionStars, stars);
}

}  // namespace modes
