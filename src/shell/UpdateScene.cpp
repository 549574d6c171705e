/*
 * Registers the builder of the update scene under its name; the builder lays out the shared notice
 * and hands its button to an UpdateManager on a new object.
 */
#include "shell/UpdateScene.h"

#include <string>

#include "engine/SceneManager.h"
#include "engine/Scene.h"
#include "shell/ErrorScene.h"
#include "shell/UpdateManager.h"

namespace shell {

void UpdateScene::Register(engine::SceneManager& scenes) { scenes.Register(std::string(k_name), &Build); }

void UpdateScene::Build(engine::Scene& scene) {
    engine::Button& update = ErrorScene::BuildNotice(scene, "#update_available", "", "#generic_update");
    scene.CreateObject("UpdateManager").AddComponent<UpdateManager>().m_retryButton = &update;
}

}  // namespace shell
