#pragma once

#include <memory>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "shell/BaseComponent.h"

namespace shell {

// Adapts the canvas of its object to the screen's shape: screens as narrow as
// 9:16 or narrower match the reference width, wider ones the height. Loaders
// wait for Loaded before they place anything on the canvas.
class AdaptCanvasScalerMatch : public BaseComponent {
public:
    // A little below 9 / 16 = 0.5625, so that 9:16 itself matches height.
    static constexpr float k_9_16 = 0.56f;

    // True from the end of the frame in which the match was set; stays true.
    bool Loaded() const { return m_loaded; }

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AdaptCanvasScalerMatch>(*this); }

protected:
    void Start() override;

private:
    engine::Routine Adapt();

    bool m_loaded = false;
    engine::Ref<engine::CanvasScaler> m_canvasScaler;
    engine::Ref<engine::Canvas> m_canvas;
};

}  // namespace shell
