#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Labels appended in order by components, routines, timers and handlers under
// test, so a test can assert what happened and in which order.
class EventRecorder {
public:
    void Record(std::string label) { m_labels.push_back(std::move(label)); }
    const std::vector<std::string>& Labels() const { return m_labels; }
    // "a b c" for quick equality checks.
    std::string Joined(std::string_view separator = " ") const;
    std::size_t Count(std::string_view label) const;
    bool Contains(std::string_view label) const { return Count(label) > 0; }
    void Clear() { m_labels.clear(); }

private:
    std::vector<std::string> m_labels;
};

}  // namespace engine
