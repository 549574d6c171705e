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
    // The camera sees 10 units of height; the 7 x 5 board is scaled to fit
    // the screen's width below the rows.
    static constexpr float k_cameraSize = 5.f;
    static constexpr float k_boardScale = 0.72f;
    static constexpr float k_boardCentreY = -2.9f;

    static void Build(engine::Scene& scene);
};

}  // namespace battle
