/*
 * Turns the screen size or density into the factor between canvas units and screen pixels. The
 * setters here store a value and call Apply, which makes the canvas on the same object refit
 * itself; the canvas then asks ComputeScaleFactor for the result, provided this scaler is enabled.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
    m_scaleMode = mode;
    Apply();
}

void CanvasScaler::SetScaleFactor(float factor) {
    m_scaleFactor = factor > 0.f ? factor : 1.f;
    Apply();
}

void CanvasScaler::SetReferenceResolution(Vector2 resolution) {
    m_referenceResolution = {std::max(resolution.x, 1e-5f), std::max(resolution.y, 1e-5f)};
    Apply();
}

void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) {
    m_screenMatchMode = mode;
    Apply();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
    // NaN is caught first because std::clamp would let it through.
    m_matchWidthOrHeight = std::isnan(match) ? 0.f : std::clamp(match, 0.f, 1.f);
    Apply();
}

float CanvasScaler::ComputeScaleFactor() const {
    const Screen& screen = Screen::Of(GetEngine());
    switch (m_scaleMode) {
        case ScaleMode::ConstantPixelSize:
            return m_scaleFactor;
        case ScaleMode::ConstantPhysicalSize:
            return screen.Dpi() / k_referenceDpi;
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    const float widthRatio = static_cast<float>(screen.Width()) / m_referenceResolution.x;
    const float heightRatio = static_cast<float>(screen.Height()) / m_referenceResolution.y;
    switch (m_screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(widthRatio, heightRatio);
        case ScreenMatchMode::Shrink:
            return std::max(widthRatio, heightRatio);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Ratios of 2 and 0.5 with a match of 0.5 have logs 1 and -1, blend to 0 and give a factor of
    // 1, where a plain average would give 1.25.
    const float logWidth = std::log2(widthRatio);
    const float logHeight = std::log2(heightRatio);
    const float blended = logWidth + (logHeight - logWidth) * m_matchWidthOrHeight;
    return std::exp2(blended);
}

void CanvasScaler::Apply() {
    if (Canvas* canvas = GetComponent<Canvas>()) {
        // UpdateRootRect skips a disabled scaler, so without this reset the canvas would keep the
        // last computed factor.
        if (!IsActiveAndEnabled()) {
            canvas->SetScaleFactor(1.f);
        }
        canvas->UpdateRootRect();
    }
}

}  // namespace engine
