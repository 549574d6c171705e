#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/tween/Sequence.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace battle {

// A small label with the turns left: the number and "Turns left" / "Turn left" while
// the player has turns, the enemy part at 0. The last turn's number pulses.
class TurnsLeftTooltip : public shell::BaseComponent {
public:
    static constexpr std::string_view m_multipleTurnsLeft = "Turns left";
    static constexpr std::string_view m_singleTurnsLeft = "Turn left";
    static constexpr float k_pulseScale = 1.3f;
    static constexpr const char* k_defaultSpriteName = "TurnsLeft_Background";
    static constexpr const char* k_oneTurnSpriteName = "TurnsLeft_LastTurn";

    // Builds "TurnsLeftTooltip" under `parent` at `position` (canvas units): a 320 x 120
    // background with the ally part (number and text) and the enemy part.
    static TurnsLeftTooltip& Build(engine::GameObject& parent, engine::Vector2 position);

    engine::Ref<engine::GameObject> m_enemyTurn, m_allyTurn;
    engine::Ref<engine::Image> m_background;
    std::shared_ptr<engine::Sprite> m_defaultSprite, m_1turnSprite;
    engine::Ref<engine::Label> m_turnsLeft, m_turnsText;
    // Seconds of one pulse there and back.
    float m_pulseTime = 1.f;

    void SetTurns(std::int32_t turnsLeft);
    bool IsPulsing() const { return m_sequence.IsActive(); }

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void OnDestroy() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void StopPulse();

    engine::Sequence m_sequence;
};

}  // namespace battle
