#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {

class Canvas;
class Engine;

// The end-of-frame canvas update, run in the engine's layout stage: every
// enabled root canvas is fitted to the screen, then its layout pass runs (see
// LayoutRebuilder). An engine service, made by the first canvas enabled.
class CanvasUpdater {
public:
    explicit CanvasUpdater(Engine& engine);
    ~CanvasUpdater();
    CanvasUpdater(const CanvasUpdater&) = delete;
    CanvasUpdater& operator=(const CanvasUpdater&) = delete;

    static CanvasUpdater& Of(Engine& engine);

    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);
    // Enabled canvases in the order they were enabled.
    std::vector<Canvas*> Canvases() const;

    void UpdateCanvases();

private:
    Engine& m_engine;
    EventToken m_stageToken;
    std::vector<Ref<Canvas>> m_canvases;
};

}  // namespace engine
