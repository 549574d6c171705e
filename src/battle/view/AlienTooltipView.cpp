/*
 * Turns a creature's numbers into the texts, icons and visible sections of its card. FillAlienData
 * asks the species catalogue first and returns false before it touches a widget if that fails, so
 * the controller can leave the card as it was. Otherwise it writes the labels, takes the element
 * icons from the scene's creature looks, and shows or hides whole sections by walking up from a
 * widget to the object that holds it.
 */
#include "battle/view/AlienTooltipView.h"

#include <algorithm>
#include <string>

#include "battle/view/GameAlienResources.h"
#include "battle/view/ReferenceVault.h"
#include "data/AlienConfig.h"
#include "data/SpeciesManager.h"
#include "data/TablesError.h"
#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "logging/Logger.h"
#include "shell/LocKit.h"
#include "json/Record.h"

namespace battle {
namespace {

using board::ElementType;

// An empty reference is skipped, so a card built without one of the labels still fills the others.
void SetText(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (engine::Label* live = label.Get()) live->SetText(text);
}

void SetSprite(const engine::Ref<engine::Image>& image, std::shared_ptr<engine::Sprite> sprite) {
    if (engine::Image* live = image.Get()) live->SetSprite(std::move(sprite));
}

// The object `levels` steps above the label's or image's own object.
engine::GameObject* Above(const engine::Component* component, int levels) {
    // A null component gives null, and so does a tree with fewer than `levels` parents, so callers
    // test the result.
    engine::GameObject* object = component != nullptr ? &component->GetGameObject() : nullptr;
    for (int i = 0; i < levels && object != nullptr; ++i) object = object->Parent();
    return object;
}

}  // namespace

AlienTooltipView::AlienTooltipView()
    : ElementCounter{{ElementType::Fire, ElementType::Water},
                     {ElementType::Water, ElementType::Plant},
                     {ElementType::Plant, ElementType::Fire},
                     {ElementType::Light, ElementType::Shadow},
                     {ElementType::Shadow, ElementType::Light}} {}

bool AlienTooltipView::FillAlienData(const GameAlienModel& alienData) {
    data::AlienConfig config;
    try {
        config = data::SpeciesManager::Instance()->GetAlienConfig(alienData.SpecieName, alienData.Level);
    } catch (const data::TablesError& error) {
        logging::Logger::Instance().Warning("AlienTooltipView: no card for " + alienData.Name + " (" + error.what() +
                                            ")");
        return false;
    }
    const shell::LocKit& texts = shell::LocKit::Instance();
    // The text key is the name up to its first underscore: "Blob_2" gives "#Blob". Without an
    // underscore find returns npos and substr keeps the whole name.
    SetText(m_nameText, texts.Get("#" + alienData.Name.substr(0, alienData.Name.find('_'))));
    // The model counts levels from 0, so level 0 reads "Level 1".
    SetText(m_level, "Level " + std::to_string(alienData.Level + 1));
    // Energy below zero is shown as 0.
    SetText(m_energyText, std::to_string(std::max(0, alienData.CurrentEnergy)));
    SetText(m_attackText, std::to_string(alienData.Attack));
    SetText(m_ultCostText, std::to_string(alienData.UltimatePower));
    SetText(m_ultPowerText, std::to_string(alienData.UltimatePower));
    SetText(m_ultSpeedText, texts.Get("#" + config.UltiSpeed));
    SetText(m_ultTypeText, std::string(json::EnumToName(alienData.UltimateType)));

    const engine::Ref<ReferenceVault> vault = ReferenceVault::Instance();
    const GameAlienResources* looks = vault ? vault->AlienResources() : nullptr;
    if (looks == nullptr) logging::Logger::Instance().Warning("AlienTooltipView: no creature looks in the scene");
    // An element the counter table lacks (Count) has no weakness to show.
    const auto counter = ElementCounter.find(alienData.AlienType);
    // For a Fire creature the table gives Water, so the Water icon is shown. Without looks the
    // icon is set to null and the texts stay filled.
    SetSprite(m_elementSprite,
              looks != nullptr && counter != ElementCounter.end() ? looks->GetTypeSprite(counter->second) : nullptr);
    SetSprite(m_tittleElementSprite, looks != nullptr ? looks->GetTypeSprite(alienData.AlienType) : nullptr);

    // In the card that BattleTemplates builds, two steps up from the cost label lead through
    // CNT_Cost to CNT_Ultimate. Moving the label to another depth would hide a different object.
    if (engine::GameObject* ultimateSection = Above(m_ultCostText.Get(), 2)) {
        ultimateSection->SetActive(alienData.UltimatePower > 0);
    }
    if (shell::RebuildLayout* layout = m_rebuildLayout.Get()) layout->Rebuild();
    // One step up from the icon is CNT_Weakness, which an ally's card hides.
    if (engine::GameObject* weaknessSection = Above(m_elementSprite.Get(), 1)) {
        weaknessSection->SetActive(alienData.GroupType == GroupType::Enemy);
    }
    // There is no default, so a value outside these four would leave the previous picture in
    // place.
    switch (config.UltimateType) {
    case UltimateType::AreaAttack: SetSprite(m_ultimateImage, m_attackAreaSprite); break;
    case UltimateType::SingleAttack: SetSprite(m_ultimateImage, m_attackSingleSprite); break;
    case UltimateType::AreaHeal: SetSprite(m_ultimateImage, m_healAreaSprite); break;
    case UltimateType::SingleHeal: SetSprite(m_ultimateImage, m_healSingleSprite); break;
    }
    return true;
}

// Clone copies the references as they are, still pointing at the original's widgets, until they
// are mapped here; a new reference field needs its own line. The four ultimate sprites are shared
// assets, not scene objects, and need none.
void AlienTooltipView::RemapReferences(const engine::CloneMap& map) {
    m_nameText = map.Remap(m_nameText);
    m_level = map.Remap(m_level);
    m_energyText = map.Remap(m_energyText);
    m_attackText = map.Remap(m_attackText);
    m_ultCostText = map.Remap(m_ultCostText);
    m_ultPowerText = map.Remap(m_ultPowerText);
    m_ultTypeText = map.Remap(m_ultTypeText);
    m_ultSpeedText = map.Remap(m_ultSpeedText);
    m_elementSprite = map.Remap(m_elementSprite);
    m_tittleElementSprite = map.Remap(m_tittleElementSprite);
    m_ultimateImage = map.Remap(m_ultimateImage);
    m_rebuildLayout = map.Remap(m_rebuildLayout);
}

}  // namespace battle
