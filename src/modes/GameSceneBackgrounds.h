#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/ResourceRegistry.h"
#include "engine/Sprite.h"

namespace modes {

// An addressable reference to a background sprite: a resource path and the handle
// of its asynchronous load, valid from the load until Release.
class BackgroundReference {
public:
    explicit BackgroundReference(std::string path) : m_path(std::move(path)) {}

    const std::string& Path() const { return m_path; }
    // Starts the load (again after a release); answers the handle.
    const engine::ResourceRequest& LoadAssetAsync(engine::ResourceRegistry& resources);
    // Loading or loaded.
    bool IsValid() const { return m_handle.IsValid(); }
    const engine::ResourceRequest& Handle() const { return m_handle; }
    // Null until loaded, or when the path names no sprite.
    std::shared_ptr<engine::Sprite> Asset() const { return m_handle.Get<engine::Sprite>(); }
    // Lets go of the handle and tells the registry; an image that still shows the
    // sprite keeps it alive.
    void ReleaseAsset(engine::ResourceRegistry& resources);

private:
    std::string m_path;
    engine::ResourceRequest m_handle;
};

// The background art of the worlds: entry i is world i + 1's (and quest background
// i + 1's).
class GameSceneBackgrounds : public engine::Asset {
public:
    static constexpr const char* k_path = "GameSceneBackgrounds";

    explicit GameSceneBackgrounds(std::vector<BackgroundReference> backgrounds)
        : engine::Asset(k_path), backgrounds(std::move(backgrounds)) {}

    std::vector<BackgroundReference>& GetBackgrounds() { return backgrounds; }
    // Releases every reference whose handle is valid.
    void ReleaseAll(engine::ResourceRegistry& resources);

    // The game's asset: one background per world of the content, each a sprite at
    // "WorldBackgrounds/World<n>".
    static void Register(engine::ResourceRegistry& resources);
    // The registered asset; null (logged) when none is registered.
    static std::shared_ptr<GameSceneBackgrounds> Load(engine::ResourceRegistry& resources);

    std::vector<BackgroundReference> backgrounds;
};

}  // namespace modes
