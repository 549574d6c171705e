#pragma once

#include <memory>
#include <string>

namespace engine {

class Asset;

namespace detail {
// Shared between the engine part doing the work and every copy of the handle.
struct AsyncState {
    float progress = 0.f;
    bool done = false;
    bool failed = false;
    bool allowSceneActivation = true;
    std::string error;
    std::shared_ptr<Asset> asset;  // resource loads only
};
}  // namespace detail

// Handle to work the engine finishes on a later frame (scene loads and unloads,
// asynchronous resource loads). Copies share one state. Routines can wait for
// it (`co_await operation`). A default-constructed handle stands for "no
// operation": it reads as done and failed, so waiting for it never hangs.
class AsyncOperation {
public:
    AsyncOperation() = default;

    bool IsValid() const { return m_state != nullptr; }
    bool IsDone() const { return !m_state || m_state->done; }
    // Done without doing its work (unknown scene, refused unload, ...).
    bool Failed() const { return !m_state || m_state->failed; }
    const std::string& Error() const;
    // 0..1. A scene load holds at 0.9 while activation is not allowed.
    float Progress() const { return m_state ? m_state->progress : 0.f; }

    // Scene loads only: while false the loaded scene waits at progress 0.9 and
    // does not activate (and later operations wait behind it).
    bool AllowSceneActivation() const { return m_state && m_state->allowSceneActivation; }
    void SetAllowSceneActivation(bool allow) {
        if (m_state) {
            m_state->allowSceneActivation = allow;
        }
    }

    bool operator==(const AsyncOperation& other) const { return m_state == other.m_state; }

    // Engine side: make a running operation, finish or fail it.
    static AsyncOperation MakeRunning();
    static AsyncOperation MakeFailed(std::string error);
    void SetProgress(float progress) const;
    void Complete() const;
    void Fail(std::string error) const;

protected:
    std::shared_ptr<detail::AsyncState> m_state;
};

}  // namespace engine
