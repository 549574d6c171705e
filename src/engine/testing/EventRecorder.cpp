/*
 * Joins and counts recorded labels for test assertions.
 */
#include "engine/testing/EventRecorder.h"

#include <algorithm>

namespace engine {

std::string EventRecorder::Joined(std::string_view separator) const {
    std::string result;
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        // Separators go only between labels, so no labels give an empty string and one label
        // stands alone.
        if (i > 0) {
            result += separator;
        }
        result += m_labels[i];
    }
    return result;
}

std::size_t EventRecorder::Count(std::string_view label) const {
    return static_cast<std::size_t>(std::count(m_labels.begin(), m_labels.end(), label));
}

}  // namespace engine
