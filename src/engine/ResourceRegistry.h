#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/ObjectTemplate.h"

namespace engine {

class FrameClock;

// An asynchronous resource load. Done on a later frame; its asset is null when
// the path names nothing (or something of another type than asked).
class ResourceRequest : public AsyncOperation {
public:
    ResourceRequest() = default;

    std::shared_ptr<Asset> GetAsset() const { return m_state ? m_state->asset : nullptr; }
    template <class T>
    std::shared_ptr<T> Get() const {
        return std::dynamic_pointer_cast<T>(GetAsset());
    }

private:
    friend class ResourceRegistry;
    explicit ResourceRequest(AsyncOperation operation) : AsyncOperation(std::move(operation)) {}
    detail::AsyncState& State() const { return *m_state; }
};

// The resources of the game by path ("LoadingScreens/LoadingScreen_Battle"):
// assets (sprites, textures, ...) and object templates. A missing resource is
// absent, not an error: Load answers null. Paths are exact and case-sensitive.
class ResourceRegistry {
public:
    explicit ResourceRegistry(const FrameClock& clock) : m_clock(clock) {}

    // Registering a path again replaces its asset.
    void RegisterAsset(std::string path, std::shared_ptr<Asset> asset);
    // A template named after the last segment of the path.
    std::shared_ptr<ObjectTemplate> RegisterTemplate(std::string path, ObjectTemplate::Builder builder);
    bool Contains(std::string_view path) const;

    // Null when missing or not a T.
    template <class T = Asset>
    std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(LoadAsset(path));
    }
    // Completes in the scene stage of the next frame, or later while the
    // path's loads are held.
    ResourceRequest LoadAsync(std::string_view path);
    // For tests of loading screens and waits: every asynchronous load of
    // `path` requested from now on completes `frames` frames later than it
    // would (frames 0: at the usual time again). Loads already requested, and
    // other paths, are not affected.
    void HoldAsyncLoads(std::string path, int frames);
    // Marks the resource as no longer used by the game; a later Load loads it again.
    void Release(std::string_view path);
    // Releases, in the scene stage of the next frame, every loaded asset that nothing
    // outside the registry holds any more (no scene object, component or finished
    // request); the operation is done then. What is still held stays loaded.
    AsyncOperation UnloadUnusedAssets();
    bool IsLoaded(std::string_view path) const;
    std::size_t LoadedCount() const { return m_loaded.size(); }

private:
    friend class Engine;

    std::shared_ptr<Asset> LoadAsset(std::string_view path);
    // The scene stage of the frame loop.
    void ProcessRequests();

    struct PendingRequest {
        std::string path;
        ResourceRequest request;
        std::int64_t readyFrame = 0;  // completes in this frame's scene stage or a later one
    };

    const FrameClock& m_clock;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> m_assets;
    std::set<std::string, std::less<>> m_loaded;
    std::vector<PendingRequest> m_pending;
    std::map<std::string, int, std::less<>> m_heldFrames;
    struct PendingUnload {
        AsyncOperation operation;
        std::int64_t readyFrame = 0;
    };
    std::vector<PendingUnload> m_pendingUnloads;
};

}  // namespace engine
