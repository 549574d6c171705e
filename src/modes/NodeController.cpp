/*
 * Draws the state of one map node by switching its child objects on and off and swapping sprites.
 * SetCurrent raises isCurrent and starts the pulse coroutine; SetSprite lowers the flag, and the
 * coroutine then ends by itself at its next loop test. References are tested before use, so a node
 * laid out without some part still shows the rest.
 */
#include "modes/NodeController.h"

#include <algorithm>
#include <string>

#include "battle/view/AlienGenerator.h"
#include "board/rules/ElementType.h"
#include "data/AlienData.h"
#include "data/LevelRecords.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "modes/Helper.h"
#include "economy/ShopPackItem.h"

namespace modes {
namespace {

// Length of one fade, not of a whole pulse: out and back in takes 1 second.
constexpr float k_pulseSeconds = 0.5f;

// Compares text, not pointers, and needs the whole marker to match: "boss2" does not count as
// "boss".
bool Holds(const std::vector<std::string>& markers, const char* marker) {
    return std::find(markers.begin(), markers.end(), marker) != markers.end();
}

}  // namespace

engine::Button* NodeController::Button() const { return m_button.Get(); }

// Button() answers null until this has run, and afterwards too when the object carries no Button.
void NodeController::Awake() {
    if (engine::Button* button = GetGameObject().GetComponent<engine::Button>()) m_button = *button;
}

void NodeController::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_nodeImage);
    fields.Reference(m_highlightImage);
    fields.List(m_stars);
    fields.Reference(m_lootItem);
    fields.Reference(m_starsParent);
    fields.Reference(m_noStarsParent);
    fields.Reference(m_eggParent);
    fields.Reference(m_boss);
    fields.Reference(m_currentVFX);
}

// The cast keeps the comparison signed, so a negative number hides all stars, as 0 does, instead
// of turning into a huge unsigned value. A number above the list's size shows them all.
void NodeController::ShowStars(int number) {
    for (std::size_t i = 0; i < m_stars.size(); ++i) {
        if (engine::GameObject* star = m_stars[i].Get()) star->SetActive(static_cast<int>(i) < number);
    }
}

void NodeController::SetSprite(std::shared_ptr<engine::Sprite> sprite) {
    if (engine::Image* image = m_nodeImage.Get()) image->SetSprite(std::move(sprite));
    isCurrent = false;
    if (engine::GameObject* vfx = m_currentVFX.Get()) GetEngine().Destroy(vfx);
    // Forgetting the effect keeps a later SetSprite or SetCurrent from destroying the same object
    // again.
    m_currentVFX.Reset();
}

void NodeController::SetCurrent(std::shared_ptr<engine::Sprite> normal, std::shared_ptr<engine::Sprite> highlighted) {
    if (engine::Image* image = m_nodeImage.Get()) image->SetSprite(std::move(normal));
    if (engine::Image* highlight = m_highlightImage.Get()) highlight->SetSprite(std::move(highlighted));
    // Raised before StartCoroutine, because CurrentRoutine leaves its loop as soon as it finds the
    // flag down.
    isCurrent = true;
    if (engine::GameObject* vfx = m_currentVFX.Get()) GetEngine().Destroy(vfx);
    m_currentVFX.Reset();
    if (m_currentVFXTemplate) m_currentVFX = GetEngine().Instantiate(*m_currentVFXTemplate, &GetGameObject());
    StartCoroutine(CurrentRoutine());
}

// The flag is tested only after a full pulse, so after SetSprite the highlight may stay for up to
// 1 second; it is then switched off at the end of a fade to full alpha.
engine::Routine NodeController::CurrentRoutine() {
    if (engine::Image* highlight = m_highlightImage.Get()) highlight->GetGameObject().SetActive(true);
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    while (isCurrent) {
        for (const float alpha : {0.f, 1.f}) {
            // Fetched anew for each fade, since the image may have been destroyed while the
            // coroutine was waiting.
            if (engine::Image* highlight = m_highlightImage.Get()) tweens.Fade(*highlight, alpha, k_pulseSeconds);
            co_await engine::WaitForSeconds{k_pulseSeconds};
        }
    }
    if (engine::Image* highlight = m_highlightImage.Get()) highlight->GetGameObject().SetActive(false);
}

void NodeController::SetNodeNumber(int number, bool locked) {
    engine::Label* label = m_nodeNumber.Get();
    if (label == nullptr) return;
    label->SetText(std::to_string(number));
    const engine::Color colour = locked ? m_lockColor : m_normalColor;
    // FontMaterial is the label's own instance: the shared one stays as it was.
    const std::shared_ptr<engine::Material>& material = label->FontMaterial();
    material->SetColor("_OutlineColor", colour);
    material->SetColor("_UnderlayColor", colour);
}

void NodeController::HideStars(bool hide) {
    if (engine::GameObject* stars = m_starsParent.Get()) stars->SetActive(!hide);
    if (engine::GameObject* noStars = m_noStarsParent.Get()) noStars->SetActive(hide);
}

// A level with an egg and the "loot" marker shows its egg even when completed, but the loot item
// only before that. The boss appears only on uncompleted levels: with markers "loot" and "boss",
// both are shown until completion and just the egg afterwards.
void NodeController::ShowStageInfo(const data::SimpleLevelData& data, bool completed) {
    if (data.nodeinfo.empty()) return;
    if (engine::GameObject* loot = m_lootItem.Get()) loot->SetActive(false);
    const bool hasEgg = data.questLoot && data.questLoot->Eggs && !data.questLoot->Eggs->empty();
    if (hasEgg && Holds(data.nodeinfo, "loot")) {
        if (engine::GameObject* noStars = m_noStarsParent.Get()) noStars->SetActive(false);
        if (engine::GameObject* egg = m_eggParent.Get()) egg->SetActive(true);
        if (completed) return;
        if (engine::GameObject* loot = m_lootItem.Get()) {
            loot->SetActive(true);
            if (economy::ShopPackItem* item = loot->GetComponent<economy::ShopPackItem>()) {
                // hasEgg guarantees a first entry here; when the quest has several eggs, only the
                // first key is shown.
                item->Init(Helper::GetEggAsset(data.questLoot->Eggs->begin()->first).Asset, 0, "");
            }
        }
    } else if (completed) {
        return;
    }
    if (!Holds(data.nodeinfo, "boss")) return;
    const data::AlienData boss = Helper::GetBoss(data);
    engine::GameObject* holder = m_boss.Get();
    if (boss.Name && !boss.Name->empty() && holder != nullptr) {
        battle::AlienGenerator::InstantiateSkeletonGraphicIfExists(board::ElementType::Count, *boss.Name, 1, *holder);
    }
}

}  // namespace modes
