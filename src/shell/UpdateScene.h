#pragma once

#include <string_view>

namespace engine {
class Scene;
class SceneManager;
}  // namespace engine

namespace shell {

// The forced-update scene "Update", loaded alone when the version gateway
// refuses this version or names no usable services: the shared full-screen
// notice with an update button ("RetryButton") for the store link.
class UpdateScene {
public:
    static constexpr std::string_view k_name = "Update";

    static void Register(engine::SceneManager& scenes);
    static void Build(engine::Scene& scene);
};

}  // namespace shell
