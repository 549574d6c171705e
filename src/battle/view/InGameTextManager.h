#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "battle/view/GameAlienResources.h"
#include "board/rules/ElementType.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Vector.h"
#include "engine/tween/Color.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "shell/BaseComponent.h"
#include "shell/PoolObjectList.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace battle {

// The short texts that float up over the creatures of a battle: "Strong!" or
// "Weak!", the damage taken ("-" and the amount) and the magic gained ("+" and
// the amount). Each text is a pooled label (drawn with the shadow look) whose
// first child label shows the same string with the main look; it grows and
// rises for its time, then hides, which hands it back to the pool. Sizes,
// times and rises come from the `Gameplay` table at each call.
class InGameTextManager : public shell::BaseComponent {
public:
    // Texts made by Init: this many, then as many again at once.
    static constexpr int k_poolSize = 20;
    static constexpr const char* k_strongText = "Strong!";
    static constexpr const char* k_weakText = "Weak!";

    // (Re)makes the pool of 40 hidden texts. The texts of an earlier pool go
    // with it, their tweens killed first, so no rise ends on one of them.
    void Init();

    // "Strong!" when the multiplier is above the neutral one, "Weak!" for any
    // other, over `parent` (a rectangle). Position and element are not used:
    // a text is placed by its parent alone.
    void ShowAttackEffectiveText(engine::GameObject& parent, engine::Vector2 position,
                                 float elementTypeDamageMultiplier, board::ElementType attackType);
    // "-" and the damage in decimal digits.
    void ShowDamageText(engine::GameObject& parent, engine::Vector2 position, std::int32_t damage,
                        board::ElementType attackType);
    // "+" and the gain with at most seven significant digits ("+2", "+2.5").
    void ShowAbsortionText(engine::GameObject& parent, engine::Vector2 position, float absortion);
    // The texts of one hit on a creature: the effectiveness text first when
    // the element multiplier of the attack (from the published tables)
    // differs from the neutral one, then always the damage.
    void ShowHitTexts(engine::GameObject& parent, engine::Vector2 position, std::int32_t damage,
                      board::ElementType attackType, board::ElementType defenderType);

    // A text of the pool, shown, holding `text` in both labels, at the world
    // position of `parent` with `scale` on both axes of the screen plane. The
    // colour is not used (the materials give it). Null (logged) before Init.
    engine::Label* GetTextFromPool(engine::GameObject& parent, const std::string& text, float scale,
                                   engine::Color textColor);
    // The outer label takes the shadow look, its child the main one; the text shows.
    void SetMaterials(engine::Label& text, std::shared_ptr<engine::Material> shadowMaterial,
                      std::shared_ptr<engine::Material> material);

    // "+" and the gain as the texts show it: at most seven significant
    // digits, no trailing zeros.
    static std::string AbsortionString(float absortion);

    std::shared_ptr<const engine::ObjectTemplate> m_textTemplate;
    engine::Ref<engine::GameObject> m_poolParent;
    std::shared_ptr<engine::Material> m_weakMaterial;
    std::shared_ptr<engine::Material> m_weakShadowMaterial;
    std::shared_ptr<engine::Material> m_strongMaterial;
    std::shared_ptr<engine::Material> m_strongShadowMaterial;
    std::shared_ptr<engine::Material> m_damageMaterial;
    std::shared_ptr<engine::Material> m_damageShadowMaterial;
    std::shared_ptr<engine::Material> m_absorbMaterial;
    std::shared_ptr<engine::Material> m_absorbShadowMaterial;
    std::optional<shell::PoolObjectList<engine::Label>> m_poolText;
    // Taken from the scene registry when the component starts; the texts do not use it.
    engine::Ref<GameAlienResources> m_alienResources;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    // The `Gameplay` names of one kind of text: start and end scale, seconds, rise.
    struct Motion {
        const char* minScale;
        const char* maxScale;
        const char* duration;
        const char* rise;
    };

    void ShowText(engine::GameObject& parent, const std::string& text, const Motion& motion,
                  std::shared_ptr<engine::Material> shadowMaterial, std::shared_ptr<engine::Material> material);
};

}  // namespace battle
