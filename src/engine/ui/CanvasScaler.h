#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Vector.h"

namespace engine {

// Sets the scale factor of the root canvas on its object, so that a layout
// made for one screen fits others.
// - ConstantPixelSize: the given scale factor.
// - ScaleWithScreenSize: relative to the reference resolution, matching the
//   width (match 0), the height (match 1) or a blend in log space
//   (MatchWidthOrHeight); or the smaller (Expand) or larger (Shrink) ratio.
// - ConstantPhysicalSize: screen dots per inch over k_referenceDpi.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    static constexpr float k_referenceDpi = 96.f;

    ScaleMode UiScaleMode() const { return m_scaleMode; }
    void SetUiScaleMode(ScaleMode mode);
    float ScaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float factor);
    Vector2 ReferenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(Vector2 resolution);
    ScreenMatchMode GetScreenMatchMode() const { return m_screenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode);
    // 0 = match width, 1 = match height; clamped to 0..1.
    float MatchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match);
    float ReferencePixelsPerUnit() const { return m_referencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value) { m_referencePixelsPerUnit = value; }

    // The factor for the current screen under the current settings.
    float ComputeScaleFactor() const;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<CanvasScaler>(*this); }

protected:
    void OnEnable() override { Apply(); }
    void OnDisable() override { Apply(); }

private:
    void Apply();

    ScaleMode m_scaleMode = ScaleMode::ConstantPixelSize;
    float m_scaleFactor = 1.f;
    Vector2 m_referenceResolution{800.f, 600.f};
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_matchWidthOrHeight = 0.f;
    float m_referencePixelsPerUnit = 100.f;
};

}  // namespace engine
