#pragma once

namespace engine {
class GameObject;
}

namespace modes {

class MatchmakingController;

// The PvP lobby's content under the "Battle" scene's canvas (1080 x 1920 reference),
// between the bars: the league panel "LeagueController" (medals, names, the trophy
// bar with its milestone markers, multiplier and win streak), the player's nickname
// and avatar, the join button "BTN_JoinPVP", the waiting panel with its countdown,
// spinner and leave button, the hidden maintenance popup and the locked popup's
// template, and the avatar and friends panels.
class PvpLobbyBuilder {
public:
    static MatchmakingController& Build(engine::GameObject& canvas);
};

}  // namespace modes
