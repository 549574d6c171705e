#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/draw/DrawList.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace render {

// Draws an engine's frame offscreen at a fixed size and checks it as a player
// would see it. Run the engine (on its fake clock) between renders; the
// harness only sets the screen size and reads.
class PixelHarness {
public:
    struct Rgb {
        int r = 0, g = 0, b = 0;
        bool operator==(const Rgb&) const = default;
    };
    static constexpr int k_colorTolerance = 24;  // per channel, 0..255
    static constexpr int k_minLabelPixels = 3;

    // Sets the engine's screen to width x height pixels.
    PixelHarness(engine::Engine& engine, int width, int height);
    ~PixelHarness();
    PixelHarness(const PixelHarness&) = delete;
    PixelHarness& operator=(const PixelHarness&) = delete;

    // Draws the current frame (canvases brought up to date first).
    void Render();
    const engine::DrawList& List() const { return m_list; }
    platform::SceneRenderer& Renderer() { return *m_renderer; }
    SDL_Surface* Surface() { return m_surface; }

    // Pixels are addressed from the top left, as in the PNG.
    Rgb PixelAt(int x, int y) const;
    int IdAt(int x, int y) const { return m_renderer->IdAt(x, y); }
    // Some pixel of the frame was drawn by the object or one of its descendants.
    bool Shows(const engine::GameObject& object) const;
    // Distinct colours in the frame.
    std::size_t ColorCount() const;

    // (a) Every active, interactable button has a point in its rectangle whose
    // pixel shows it (or a descendant) and where the hit test names it (or a
    // descendant) first. One line per button that fails.
    std::vector<std::string> CheckButtons();
    // (b) Every label drawn with text (alpha above 0, not wholly clipped
    // away, not wholly covered by what is drawn above it) has pixels of its
    // colour in its rectangle that go when it is hidden. One line per label
    // that fails. Renders the frame again at the end.
    std::vector<std::string> CheckLabels();
    // (c) The frame as <build tree>/render-frames/<name>.png; answers the path.
    std::string SavePng(const std::string& name);

private:
    std::vector<Rgb> Snapshot() const;
    bool IsSelfOrDescendant(int id, const engine::GameObject& ancestor) const;

    engine::Engine& m_engine;
    std::unique_ptr<platform::SceneRenderer> m_renderer;
    const platform::SdlLibrary* m_sdl = nullptr;
    SDL_Surface* m_surface = nullptr;
    engine::DrawList m_list;
};

}  // namespace render
