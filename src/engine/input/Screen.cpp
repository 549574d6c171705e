/*
 * Computes the aspect ratio and keeps the size and safe area in step.
 */
#include "engine/input/Screen.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

Screen& Screen::Of(Engine& engine) { return engine.Services().Get<Screen>(); }

float Screen::Aspect() const { return m_height > 0 ? static_cast<float>(m_width) / static_cast<float>(m_height) : 1.f; }

void Screen::SetResolution(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    // A custom safe area has to be set after the resolution, or it is lost.
    m_safeArea = {0.f, 0.f, static_cast<float>(m_width), static_cast<float>(m_height)};
}

}  // namespace engine
