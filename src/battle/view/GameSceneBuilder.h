#pragma once

namespace engine {
class Scene;
}

namespace battle {

// Builds the battle scene "Game": the camera and the board in world units
// below the two creature rows, the touch input over the board, the creature
// canvas "Canvas_Aliens" with its settings button ("Panel/IMG_Settings"),
// the top bar, the auto-play and admin buttons, the banners and overlays,
// the combat presentation, the battle controller "GameController" and the
// loader that starts it. Laid out for the 1080 x 1920 reference screen.
class GameSceneBuilder {
public:
    // The camera sees 10 units of height. The board lays its cells out between
    // its two reference points, 7 units apart at scale 1, and its cells take
    // the board's scale twice: at scale s the 7 x 5 cells are 7 s^2 units wide,
    // their top-left corner at the board's position + (-3.5 s, 2.5 s). So the
    // board fills 5.4 units of the 5.625 a 9:16 screen shows, its top just
    // below the turn strip.
    static constexpr float k_cameraSize = 5.f;
    static constexpr float k_boardScale = 0.878f;
    static constexpr float k_boardX = 0.373f;
    static constexpr float k_boardY = -3.08f;
    // The creature rows, between the button row and the turn strip.
    static constexpr float k_rowScale = 0.8f;

    static void Build(engine::Scene& scene);
};

}  // namespace battle
