#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/DrawList.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {
class Engine;
}

namespace platform {

class SdlLibrary;

struct SceneRendererOptions {
    // The labels' font: DejaVu Sans as fonts-dejavu-core installs it.
    static constexpr const char* k_defaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string fontFile = k_defaultFontFile;
};

// A software renderer of the engine's draw list (engine/draw) into any 32-bit
// SDL surface: an offscreen one or a window's. It needs no SDL video driver.
// Besides the pixels it keeps, for the same frame, which object drew each
// pixel (its InstanceId; 0 for the background).
class SceneRenderer {
public:
    static constexpr int k_captionPixels = 12;      // sprite-name captions
    static constexpr int k_captionMinWidth = 120;   // a shape at least this large on screen gets one
    static constexpr int k_captionMinHeight = 60;

    // Null with `error` set when the drawing libraries or the font cannot be opened.
    static std::unique_ptr<SceneRenderer> Create(const SceneRendererOptions& options, std::string& error);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the engine's current frame. The engine's screen size should be the
    // surface's (engine points map 1:1 to pixels, y flipped).
    void Render(engine::Engine& engine, SDL_Surface* surface);
    void Render(const engine::DrawList& list, SDL_Surface* surface);

    // Of the last frame rendered: row-major from the top left, surface-sized.
    const std::vector<int>& IdBuffer() const { return m_ids; }
    int IdAt(int x, int y) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    // Pixel rows and columns [x0, x1) x [y0, y1), rows from the top.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    explicit SceneRenderer(const SdlLibrary& sdl) : m_sdl(sdl) {}
    TTF_Font* Font(int pixels);
    void DrawShape(const engine::DrawItem& item);
    void DrawText(const engine::DrawItem& item, const engine::Rect& box, const std::string& text, int pixels,
                  engine::TextAlignment alignment, bool wrap, engine::Color color);
    void DrawLine(const engine::DrawItem& item);
    void DrawMarker(const engine::DrawItem& item);
    void Blend(int x, int y, engine::Color color, float coverage, int id);
    PixelBox ToPixels(const engine::Rect& rect) const;

    const SdlLibrary& m_sdl;
    std::string m_fontFile;
    bool m_ttfStarted = false;
    std::map<int, TTF_Font*> m_fonts;
    SDL_Surface* m_target = nullptr;  // during a Render only
    int m_width = 0;
    int m_height = 0;
    std::vector<int> m_ids;
    // The clip of the item being drawn, in pixel rows and columns [x0, x1) x [y0, y1).
    int m_clipX0 = 0, m_clipY0 = 0, m_clipX1 = 0, m_clipY1 = 0;
    // The sprite masks of the item being drawn when more than one: a pixel
    // must lie in one of them (a single one is the clip itself).
    std::vector<PixelBox> m_masks;
};

}  // namespace platform
