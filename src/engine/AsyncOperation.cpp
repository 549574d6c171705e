/*
 * Implements the handle's shared state, which goes from running to done once. After that,
 * progress, completion and failure reports are ignored, so the first outcome stands. The setters
 * are const because they change the shared state, not the handle.
 */
#include "engine/AsyncOperation.h"

namespace engine {

const std::string& AsyncOperation::Error() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string k_noOperation = "no operation";
    return m_state ? m_state->error : k_noOperation;
}

AsyncOperation AsyncOperation::MakeRunning() {
    AsyncOperation operation;
    operation.m_state = std::make_shared<detail::AsyncState>();
    return operation;
}

AsyncOperation AsyncOperation::MakeFailed(std::string error) {
    AsyncOperation operation = MakeRunning();
    operation.Fail(std::move(error));
    return operation;
}

void AsyncOperation::SetProgress(float progress) const {
    if (m_state && !m_state->done) {
        m_state->progress = progress;
    }
}

void AsyncOperation::Complete() const {
    if (m_state && !m_state->done) {
        m_state->progress = 1.f;
        m_state->done = true;
    }
}

// Progress stays where the work stopped, unlike in Complete.
void AsyncOperation::Fail(std::string error) const {
    if (m_state && !m_state->done) {
        m_state->failed = true;
        m_state->error = std::move(error);
        m_state->done = true;
    }
}

}  // namespace engine
