/*
 * Maps paths to assets and keeps a separate set of the paths that count as loaded. LoadAsset marks
 * a path at once, while LoadAsync and UnloadUnusedAssets only queue work stamped with the frame
 * from which it may finish. ProcessRequests then finishes what is due, loads before unloads.
 */
#include "engine/ResourceRegistry.h"

#include "engine/FrameClock.h"

namespace engine {

void ResourceRegistry::RegisterAsset(std::string path, std::shared_ptr<Asset> asset) {
    // A replaced asset starts out as not loaded. The erase comes first because the next statement
    // moves path away.
    m_loaded.erase(path);
    m_assets[std::move(path)] = std::move(asset);
}

std::shared_ptr<ObjectTemplate> ResourceRegistry::RegisterTemplate(std::string path, ObjectTemplate::Builder builder) {
    // "UI/Icons/Star" gives "Star"; a path without a slash is used whole.
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto asset = std::make_shared<ObjectTemplate>(std::move(name), std::move(builder));
    RegisterAsset(std::move(path), asset);
    return asset;
}

bool ResourceRegistry::Contains(std::string_view path) const { return m_assets.find(path) != m_assets.end(); }

std::shared_ptr<Asset> ResourceRegistry::LoadAsset(std::string_view path) {
    auto it = m_assets.find(path);
    // A path registered with a null asset counts as missing here, although Contains answers true
    // for it.
    if (it == m_assets.end() || !it->second) {
        return nullptr;
    }
    m_loaded.insert(it->first);
    return it->second;
}

ResourceRequest ResourceRegistry::LoadAsync(std::string_view path) {
    ResourceRequest request(AsyncOperation::MakeRunning());
    const auto held = m_heldFrames.find(path);
    const int extraFrames = held == m_heldFrames.end() ? 0 : held->second;
    // Requested in frame 10, a load is ready in frame 11, or in 14 with a hold of 3. The sum is
    // fixed here, so a later hold cannot move it.
    m_pending.push_back({std::string(path), request, m_clock.FrameCount() + 1 + extraFrames});
    return request;
}

void ResourceRegistry::HoldAsyncLoads(std::string path, int frames) {
    if (frames <= 0) {
        m_heldFrames.erase(path);
    } else {
        m_heldFrames[std::move(path)] = frames;
    }
}

void ResourceRegistry::Release(std::string_view path) {
    auto it = m_loaded.find(path);
    if (it != m_loaded.end()) {
        m_loaded.erase(it);
    }
}

AsyncOperation ResourceRegistry::UnloadUnusedAssets() {
    AsyncOperation operation = AsyncOperation::MakeRunning();
    m_pendingUnloads.push_back({operation, m_clock.FrameCount() + 1});
    return operation;
}

bool ResourceRegistry::IsLoaded(std::string_view path) const { return m_loaded.find(path) != m_loaded.end(); }

void ResourceRegistry::ProcessRequests() {
    const std::int64_t frame = m_clock.FrameCount();
    std::vector<PendingRequest> waiting;
    std::vector<PendingRequest> ready;
    for (PendingRequest& pending : m_pending) {
        (pending.readyFrame <= frame ? ready : waiting).push_back(std::move(pending));
    }
    m_pending = std::move(waiting);
    for (PendingRequest& pending : ready) {
        // The asset is stored before completion, so whoever sees the request done also finds its
        // result.
        pending.request.State().asset = LoadAsset(pending.path);
        pending.request.Complete();
    }

    // After the loads: a request completed just now holds its asset.
    std::vector<PendingUnload> unloads;
    for (PendingUnload& unload : m_pendingUnloads) {
        if (unload.readyFrame > frame) continue;
        unloads.push_back(std::move(unload));
    }
    // The loop above moved the due entries out, but moving leaves their integer readyFrame intact,
    // so it can still be tested.
    std::erase_if(m_pendingUnloads, [frame](const PendingUnload& unload) { return unload.readyFrame <= frame; });
    if (unloads.empty()) return;
    // A count of 1 is the registry's own pointer in m_assets. Only the loaded mark goes; the asset
    // stays registered.
    std::erase_if(m_loaded, [this](const std::string& path) {
        const auto asset = m_assets.find(path);
        return asset == m_assets.end() || asset->second.use_count() <= 1;
    });
    for (const PendingUnload& unload : unloads) unload.operation.Complete();
}

}  // namespace engine
