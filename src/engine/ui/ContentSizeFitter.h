#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

// Sizes its own object to what its layout elements ask for (a layout group's
// children, a label's text), per axis: unconstrained (left alone), the minimum
// or the preferred size. Like a layout group it writes a size only when it
// differs from the one it wrote last, unless the rebuild is forced.
class ContentSizeFitter : public Component, public ILayoutController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode HorizontalFit() const { return m_horizontalFit; }
    void SetHorizontalFit(FitMode mode) { m_horizontalFit = mode; }
    FitMode VerticalFit() const { return m_verticalFit; }
    void SetVerticalFit(FitMode mode) { m_verticalFit = mode; }

    void SetLayoutHorizontal(bool force) override { Fit(0, force); }
    void SetLayoutVertical(bool force) override { Fit(1, force); }
    bool IsSelfController() const override { return true; }

    std::unique_ptr<Component> Clone() const override;

private:
    void Fit(int axis, bool force);

    FitMode m_horizontalFit = FitMode::Unconstrained;
    FitMode m_verticalFit = FitMode::Unconstrained;
    bool m_hasWritten[2] = {false, false};
    float m_written[2] = {0.f, 0.f};
};

}  // namespace engine
