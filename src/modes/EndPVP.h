#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/ProfileRecords.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class HorizontalLayoutGroup;
class Label;
class Slider;
}  // namespace engine

namespace modes {

// The result screen of a PvP match in the "Game" scene: the win or lose banner
// and the trophy change at once, then, once "GetLastPVPResult" has answered, the
// league bar with the trophies before the match, the change flying into the bar
// ("TrophieProgress") and the bar again with the server's new trophies. Hidden
// until that reply; a failed reply leaves it hidden. Its close button raises
// OnClose, on which the battle returns to the lobby.
class EndPVP : public shell::BaseComponent {
public:
    static constexpr std::string_view k_command = "GetLastPVPResult";
    static constexpr std::string_view k_flightTarget = "TrophieProgress";
    // Trophies a match moves before the multiplier.
    static constexpr int k_trophiesPerMatch = 25;
    // Drawn over the battle's canvases, where the PvE result screen draws.
    static constexpr int k_sortingOrder = 15;
    // Seconds: the pause before the flight, the grow, the hold and the flight.
    static constexpr float k_flightDelay = 1.5f;
    static constexpr float k_growDuration = 0.2f;
    static constexpr float k_holdDuration = 0.3f;
    static constexpr float k_flightDuration = 1.0f;
    static constexpr float k_grownScale = 1.2f;
    static constexpr float k_landedScale = 0.2f;
    static constexpr const char* k_winText = "#pvp_result_win";
    static constexpr const char* k_loseText = "#pvp_result_lose";
    static constexpr const char* k_closeText = "#generic_ok";

    // The screen, hidden, under `parent` (a canvas of the "Game" scene): a dimmed
    // backdrop, a 900 x 1100 panel with the two banners, the trophy change, the
    // league bar ("TrophieProgress", with its "{0} / {1}" label) and the close button.
    static EndPVP& Build(engine::GameObject& parent);

    // At the end of every PvP match; `win` when the player won.
    void ShowPopup(bool win);
    void Close();

    void updateProgressBar();
    engine::Routine addTrophiesToBarAnimation();
    engine::Routine Move(engine::GameObject& lootItem, engine::GameObject& finalPosition);
    // The quadratic Bezier point, `t` clamped to 0..1 by each interpolation.
    static engine::Vector3 Bezier(float t, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c);
    void GetNumOfLoots(const data::PvpLoot& loot);
    void AddTrophies(const std::string& name, int amount);
    void AddLoot(const std::string& name, int amount);

    engine::Ref<engine::GameObject> m_win, m_lose;
    engine::Ref<engine::GameObject> m_lootItem;
    std::vector<engine::Ref<engine::HorizontalLayoutGroup>> m_lootParents;
    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::GameObject> trophiesText;
    engine::Ref<engine::Label> wonTrophiesText;
    engine::Ref<engine::GameObject> bezierCurvePoint;
    std::int32_t m_num = 0;
    std::int32_t m_total = 0;
    engine::Event<> OnClose;

    // Whether the flight has landed and the bar shows the new trophies.
    bool FlightDone() const { return m_flightDone; }

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void OnResultReply(bool error, const std::string& reply);

    bool m_flightDone = false;
};

}  // namespace modes
