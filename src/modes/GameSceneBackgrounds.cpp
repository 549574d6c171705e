/*
 * Registers the world background sprites together with the asset that lists them, and loads and
 * releases them by path. Register has to run before Load can find the list. The list holds paths,
 * and a sprite's handle exists only between LoadAssetAsync and ReleaseAsset.
 */
#include "modes/GameSceneBackgrounds.h"

#include "logging/Logger.h"

namespace modes {
namespace {

// The content's worlds; a later world shows no background until its art is added.
constexpr int k_worldBackgrounds = 2;

}  // namespace

const engine::ResourceRequest& BackgroundReference::LoadAssetAsync(engine::ResourceRegistry& resources) {
    // The result refers to this member, so it follows later loads and releases; copy it to keep
    // one particular request.
    m_handle = resources.LoadAsync(m_path);
    return m_handle;
}

void BackgroundReference::ReleaseAsset(engine::ResourceRegistry& resources) {
    // A second release, or one without a load, stops here and does not reach the registry.
    if (!m_handle.IsValid()) return;
    m_handle = {};
    resources.Release(m_path);
}

void GameSceneBackgrounds::ReleaseAll(engine::ResourceRegistry& resources) {
    // Taken by reference so that the cleared handles stay cleared in the list.
    for (BackgroundReference& background : backgrounds) {
        if (background.IsValid()) background.ReleaseAsset(resources);
    }
}

void GameSceneBackgrounds::Register(engine::ResourceRegistry& resources) {
    std::vector<BackgroundReference> references;
    for (int world = 1; world <= k_worldBackgrounds; ++world) {
        // Worlds count from 1, list entries from 0: "WorldBackgrounds/World1" becomes entry 0.
        const std::string path = "WorldBackgrounds/World" + std::to_string(world);
        resources.RegisterAsset(path, std::make_shared<engine::Sprite>("BG_World" + std::to_string(world), nullptr,
                                                                        engine::Rect{0.f, 0.f, 1080.f, 1920.f}));
        references.emplace_back(path);
    }
    resources.RegisterAsset(k_path, std::make_shared<GameSceneBackgrounds>(std::move(references)));
}

std::shared_ptr<GameSceneBackgrounds> GameSceneBackgrounds::Load(engine::ResourceRegistry& resources) {
    std::shared_ptr<GameSceneBackgrounds> asset = resources.Load<GameSceneBackgrounds>(k_path);
    if (!asset) logging::Logger::Instance().Error("GameSceneBackgrounds: no asset registered");
    return asset;
}

}  // namespace modes
