/*
 * Stores the points of a line and reads them back in local or world space, with a range check on
 * each index.
 */
#include "engine/effects/LineRenderer.h"

#include <string>

#include "engine/GameObject.h"
#include "logging/Logger.h"

namespace engine {

// Resizing works at the end of the list: going from 4 to 2 keeps points 0 and 1.
void LineRenderer::SetPositionCount(int count) { m_positions.resize(count > 0 ? static_cast<std::size_t>(count) : 0u); }

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (!InRange(index)) {
        logging::Logger::Instance().Error("LineRenderer on '" + GetGameObject().Path() + "': SetPosition index " +
                                          std::to_string(index) + " out of bounds (count " +
                                          std::to_string(PositionCount()) + ")");
        return;
    }
    m_positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return InRange(index) ? m_positions[static_cast<std::size_t>(index)] : Vector3{};
}

Vector3 LineRenderer::WorldPosition(int index) const {
    const Vector3 point = GetPosition(index);
    // In local space the zero point of a bad index is transformed as well, so the answer need not
    // be (0, 0, 0).
    return m_useWorldSpace ? point : GetGameObject().TransformPoint(point);
}

}  // namespace engine
