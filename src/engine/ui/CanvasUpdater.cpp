/*
 * Holds the enabled canvases of one engine and, in the layout stage, fits the roots to the screen
 * and rebuilds their layouts. Of creates the instance on first use, and the constructor hooks it
 * into the frame.
 */
#include "engine/ui/CanvasUpdater.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

CanvasUpdater::CanvasUpdater(Engine& engine) : m_engine(engine) {
    m_stageToken = engine.AddStageHandler(FrameStage::Layout, [this] { UpdateCanvases(); });
}

// The stage handler captures this, so it must not outlive the object.
CanvasUpdater::~CanvasUpdater() { m_engine.RemoveStageHandler(m_stageToken); }

CanvasUpdater& CanvasUpdater::Of(Engine& engine) {
    if (CanvasUpdater* existing = engine.Services().Find<CanvasUpdater>()) {
        return *existing;
    }
    return engine.Services().Emplace<CanvasUpdater>(engine);
}

void CanvasUpdater::Register(Canvas& canvas) {
    const Ref<Canvas> ref(canvas);
    // Registering twice keeps the first position and adds no second entry.
    if (std::find(m_canvases.begin(), m_canvases.end(), ref) == m_canvases.end()) {
        m_canvases.push_back(ref);
    }
}

void CanvasUpdater::Unregister(Canvas& canvas) {
    const Ref<Canvas> ref(canvas);
    std::erase(m_canvases, ref);
}

std::vector<Canvas*> CanvasUpdater::Canvases() const {
    std::vector<Canvas*> result;
    for (const Ref<Canvas>& ref : m_canvases) {
        if (Canvas* canvas = ref.Get()) {
            result.push_back(canvas);
        }
    }
    return result;
}

void CanvasUpdater::UpdateCanvases() {
    std::erase_if(m_canvases, [](const Ref<Canvas>& ref) { return !ref; });
    // Collected first: a layout pass may enable or disable canvases.
    std::vector<Ref<Canvas>> roots;
    for (Canvas* canvas : Canvases()) {
        if (canvas->IsRootCanvas()) {
            canvas->UpdateRootRect();
            roots.emplace_back(canvas);
        }
    }
    for (const Ref<Canvas>& root : roots) {
        // An earlier root's rebuild may have destroyed this canvas, so the reference is resolved
        // again.
        if (Canvas* canvas = root.Get()) {
            LayoutRebuilder::Rebuild(canvas->GetGameObject(), false);
        }
    }
}

}  // namespace engine
