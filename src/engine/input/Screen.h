#pragma once

#include "engine/Rect.h"

namespace engine {

class Engine;

// The device screen in pixels: size, density and the safe area (the part not
// covered by notches or rounded corners). An engine service; tests and the
// platform layer set it, canvases and cameras read it every frame.
class Screen {
public:
    static constexpr int k_defaultWidth = 1080;
    static constexpr int k_defaultHeight = 1920;
    static constexpr float k_defaultDpi = 420.f;

    static Screen& Of(Engine& engine);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    float Dpi() const { return m_dpi; }
    // Width / height; 1 for a degenerate screen.
    float Aspect() const;
    // Sizes below 1 pixel are taken as 1. Resets the safe area to the whole screen.
    void SetResolution(int width, int height);
    void SetDpi(float dpi) { m_dpi = dpi > 0.f ? dpi : k_defaultDpi; }

    // In pixels, origin at the bottom left.
    Rect SafeArea() const { return m_safeArea; }
    void SetSafeArea(Rect area) { m_safeArea = area; }

private:
    int m_width = k_defaultWidth;
    int m_height = k_defaultHeight;
    float m_dpi = k_defaultDpi;
    Rect m_safeArea{0.f, 0.f, static_cast<float>(k_defaultWidth), static_cast<float>(k_defaultHeight)};
};

}  // namespace engine
