/*
 * Shows short-lived floating texts over a parent object, using labels from a pool. Each kind of
 * text picks a string, a set of `Gameplay` names and two materials and hands them to ShowText,
 * which fetches a label, dresses it and starts its growing and rising tweens. When the rise ends
 * the label is hidden, which frees it for the next text. Init must run before the first text;
 * until then a request is logged and shows nothing.
 */
#include "battle/view/InGameTextManager.h"

#include <cstdio>
#include <utility>

#include "battle/rules/ElementTypeDamageCalculator.h"
#include "battle/view/BattleViewValues.h"
#include "battle/view/ReferenceVault.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "logging/Logger.h"

namespace battle {
namespace {

constexpr const char* k_reader = "InGameTextManager";

// The label of the text's first child, which shows the main look.
engine::Label* MainLabel(engine::Label& text) {
    // Null when the text has no child or the child has no label; callers then change the outer
    // label alone.
    engine::GameObject* child = text.GetGameObject().Child(0);
    return child != nullptr ? child->GetComponent<engine::Label>() : nullptr;
}

}  // namespace

std::unique_ptr<engine::Component> InGameTextManager::Clone() const {
    // The copy constructor takes every field, the pool included. If the copy kept it, Init there
    // would kill the tweens and destroy the pool taken over from this object.
    auto copy = std::make_unique<InGameTextManager>(*this);
    // A copy makes its own pool when it is initialised.
    copy->m_poolText.reset();
    return copy;
}

void InGameTextManager::Start() {
    // Without a vault in the scene the reference keeps the value it had.
    if (const engine::Ref<ReferenceVault> vault = ReferenceVault::Instance()) {
        m_alienResources = vault->m_alienResources;
    }
}

void InGameTextManager::Init() {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    if (m_poolText) {
        // The container may already be gone; then there are no tweens to kill, but the pool is
        // still destroyed.
        if (engine::GameObject* container = m_poolText->GetContainer()) {
            for (engine::GameObject* text : container->Children()) tweens.KillAll(*text);
        }
        m_poolText->DestroyPool();
    }
    // A copy of the pointer is moved into the pool, so m_textTemplate stays set for the next Init.
    shell::PoolObjectList<engine::Label>::Template source = m_textTemplate;
    m_poolText.emplace(GetEngine(), std::move(source), m_poolParent.Get(), k_poolSize);
    m_poolText->CreatePoolObjects(k_poolSize);
}

engine::Label* InGameTextManager::GetTextFromPool(engine::GameObject& parent, const std::string& text, float scale,
                                                  engine::Color textColor) {
    (void)textColor;
    if (!m_poolText) {
        logging::Logger::Instance().Error("InGameTextManager: a text was asked for before Init");
        return nullptr;
    }
    engine::Label* label = m_poolText->GetObjectFromPool();
    // The pool can come back without a label, so callers must be ready for null even after Init.
    if (label == nullptr) return nullptr;
    label->SetText(text);
    if (engine::Label* main = MainLabel(*label)) main->SetText(text);
    engine::GameObject& object = label->GetGameObject();
    // Position and scale are set afresh on each use, because a reused label may still have the
    // raised place and end scale of its last run. The z scale is left as it is.
    object.SetPosition(parent.Position());
    object.SetLocalScale(engine::Vector3{scale, scale, object.LocalScale().z});
    return label;
}

void InGameTextManager::SetMaterials(engine::Label& text, std::shared_ptr<engine::Material> shadowMaterial,
                                     std::shared_ptr<engine::Material> material) {
    text.SetFontMaterial(std::move(shadowMaterial));
    if (engine::Label* main = MainLabel(text)) main->SetFontMaterial(std::move(material));
    text.GetGameObject().SetActive(true);
}

void InGameTextManager::ShowText(engine::GameObject& parent, const std::string& string, const Motion& motion,
                                 std::shared_ptr<engine::Material> shadowMaterial,
                                 std::shared_ptr<engine::Material> material) {
    const float startScale = GameplayValue(k_reader, motion.minScale, 1.f);
    const float endScale = GameplayValue(k_reader, motion.maxScale, 1.f);
    const float duration = GameplayValue(k_reader, motion.duration, 0.f);
    const float rise = GameplayValue(k_reader, motion.rise, 0.f);
    engine::Label* text = GetTextFromPool(parent, string, startScale, engine::Color::White());
    if (text == nullptr) return;
    engine::GameObject& object = text->GetGameObject();
    object.SetUiRectSize(parent.UiRectSize());
    // This call also activates the object, so the label has its text, size and looks before the
    // tweens start.
    SetMaterials(*text, std::move(shadowMaterial), std::move(material));
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    tweens.Scale(object, endScale, duration);
    // The target is relative to the local y that the parent's position gave: from 50 with a rise
    // of 80 it ends at 130. Both tweens last equally long, so one callback is enough. It holds a
    // Ref because the label may be destroyed before the rise ends.
    tweens.LocalMoveY(object, object.LocalPosition().y + rise, duration)
        .OnComplete([done = engine::Ref<engine::GameObject>(object)] {
            if (engine::GameObject* finished = done.Get()) finished->SetActive(false);
        });
}

void InGameTextManager::ShowAttackEffectiveText(engine::GameObject& parent, engine::Vector2 position,
                                                float elementTypeDamageMultiplier, board::ElementType attackType) {
    (void)position;
    (void)attackType;
    // A multiplier equal to the neutral one would land in the "Weak!" branch; ShowHitTexts avoids
    // that by not calling for it. With a neutral value of 1, 1.5 reads "Strong!" and 0.5 "Weak!".
    if (elementTypeDamageMultiplier > NeutralDamageMultiplier(k_reader)) {
        ShowText(parent, k_strongText,
                 {"k_AttackStrongTextMinScale", "k_AttackStrongTextMaxScale", "k_AttackStrongTextDuration",
                  "k_AttackStrongYMovement"},
                 m_strongShadowMaterial, m_strongMaterial);
    } else {
        ShowText(parent, k_weakText,
                 {"k_AttackWeakTextMinScale", "k_AttackWeakTextMaxScale", "k_AttackWeakTextDuration",
                  "k_AttackWeakYMovement"},
                 m_weakShadowMaterial, m_weakMaterial);
    }
}

void InGameTextManager::ShowDamageText(engine::GameObject& parent, engine::Vector2 position, std::int32_t damage,
                                       board::ElementType attackType) {
    (void)position;
    (void)attackType;
    // The sign is put in front whatever the number is, so 12 gives "-12", 0 gives "-0" and a
    // negative amount would show two signs.
    ShowText(parent, "-" + std::to_string(damage),
             {"k_DamageTextMinScale", "k_DamageTextMaxScale", "k_DamageTextDuration", "k_DamageTextYMovement"},
             m_damageShadowMaterial, m_damageMaterial);
}

void InGameTextManager::ShowAbsortionText(engine::GameObject& parent, engine::Vector2 position, float absortion) {
    (void)position;
    ShowText(
        parent, AbsortionString(absortion),
        {"k_AbsortionTextMinScale", "k_AbsortionTextMaxScale", "k_AbsortionTextDuration", "k_AbsortionTextYMovement"},
        m_absorbShadowMaterial, m_absorbMaterial);
}

void InGameTextManager::ShowHitTexts(engine::GameObject& parent, engine::Vector2 position, std::int32_t damage,
                                     board::ElementType attackType, board::ElementType defenderType) {
    const float multiplier =
        ElementTypeDamageCalculator::CalculateDamageMultiplierByElementType(attackType, defenderType);
    // The comparison is exact, so even a tiny difference from the neutral value counts as strong
    // or weak. Such a hit takes two labels from the pool, a neutral hit one.
    if (multiplier != NeutralDamageMultiplier(k_reader)) {
        ShowAttackEffectiveText(parent, position, multiplier, attackType);
    }
    ShowDamageText(parent, position, damage, attackType);
}

std::string InGameTextManager::AbsortionString(float absortion) {
    char digits[32];
    // Seven digits hide the noise of a float: 0.1f prints as "0.1". From ten million up the G
    // format turns to exponents, so 12345678 gives "+1.234568E+07". The longest result is far
    // shorter than the 32-byte buffer.
    std::snprintf(digits, sizeof digits, "%.7G", static_cast<double>(absortion));
    return std::string("+") + digits;
}

void InGameTextManager::RemapReferences(const engine::CloneMap& map) {
    // Points a cloned manager at the cloned parent and resources instead of the originals. The
    // pool needs no remapping, as Clone has already dropped it.
    m_poolParent = map.Remap(m_poolParent);
    m_alienResources = map.Remap(m_alienResources);
}

void InGameTextManager::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_poolParent);
    fields.Reference(m_alienResources);
}

}  // namespace battle
