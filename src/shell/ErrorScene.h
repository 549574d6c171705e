#pragma once

#include <string_view>

namespace engine {
class Button;
class Scene;
class SceneManager;
}  // namespace engine

namespace shell {

// The "Error" scene, loaded alone when a request fails for good: a full-screen
// notice whose one button ("RetryButton") leads back to "Splash" through
// backend::ErrorManager. Texts are localisation keys.
class ErrorScene {
public:
    static constexpr std::string_view k_name = "Error";

    static void Register(engine::SceneManager& scenes);
    static void Build(engine::Scene& scene);

    // The layout every full-screen notice shares: an event system, an overlay
    // canvas for a 1080 x 1920 reference screen, a background, a title, a message
    // (none when empty) and one button "RetryButton" with its label. Answers the button.
    static engine::Button& BuildNotice(engine::Scene& scene, std::string_view title, std::string_view message,
                                       std::string_view buttonText);
};

}  // namespace shell
