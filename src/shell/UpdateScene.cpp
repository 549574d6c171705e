#include "shell/UpdateScene.h"

#include <string>

#include "engine/SceneManager.h"
#include "shell/ErrorScene.h"

namespace shell {

void UpdateScene::Register(engine::SceneManager& scenes) { scenes.Register(std::string(k_name), &Build); }

void UpdateScene::Build(engine::Scene& scene) {
    ErrorScene::BuildNotice(scene, "#update_available", "", "#generic_update");
}

}  // namespace shell
