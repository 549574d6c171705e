#pragma once

#include <optional>
#include <string>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace battle {

// The "LEVEL" and "ROUND" banner of a battle against the computer: one text
// shown over the battlefield for `k_showRoundsTextDuration` seconds.
class PVECombatView : public shell::BaseComponent {
public:
    // Above the creature rows and the orbs flying into them; below every popup of the
    // scene, the result screen (15) first, which may open while a banner is still up.
    // A creature's card (20), opened by holding the creature, shows over it.
    static constexpr int k_sortingOrder = 14;
    static constexpr float k_bannerHeight = 260.f;  // reference pixels
    static constexpr float k_fontSize = 120.f;

    // The banner as its own screen canvas under `parent` (a scene root when
    // null): the view on "PVECombatView", the band "CNT_Banner" hidden until a
    // text is shown, the label "TXT_Round" on it.
    static PVECombatView& Build(engine::Engine& engine, engine::GameObject* parent = nullptr);

    // Shows `text` for waitForSeconds, then hides the banner. Start it on this
    // component: it stops with it.
    engine::Routine SetText(std::string text);
    // The banner's time in seconds, read from the tables once, when the
    // component starts (or at first use before that).
    float WaitForSeconds();

    engine::Ref<engine::Label> m_roundText;
    // What is shown and hidden with the text; none: the label's own object.
    engine::Ref<engine::GameObject> m_banner;

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::GameObject* Shown() const;

    std::optional<float> waitForSeconds;
};

}  // namespace battle
