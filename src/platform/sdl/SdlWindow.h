#pragma once

#include <cstdint>
#include <memory>
#include <string>

// SDL's own names, declared here so that code outside the platform layer can
// hold a window and a drawing hook without including SDL.
struct SDL_Window;
struct SDL_Surface;

namespace platform {

class SdlLibrary;

struct SdlWindowOptions {
    std::string title = "karvo";
    int width = 540;
    int height = 960;
    bool resizable = true;
};

// The desktop window: one resizable SDL window drawn through its window
// surface (software, no GPU). Starts SDL's video on open and stops it on
// close; SDL keeps count, so several windows (or a window and a test's own
// SDL calls) may overlap.
class SdlWindow {
public:
    // Null with `error` set when SDL cannot be loaded, there is no display or
    // SDL cannot make the window; never throws.
    static std::unique_ptr<SdlWindow> Open(const SdlWindowOptions& options, std::string& error);

    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* Handle() const { return m_window; }
    // The SDL functions the window was opened with.
    const SdlLibrary& Library() const { return m_sdl; }
    std::uint32_t Id() const { return m_id; }
    // Size in pixels; the surface has the same size.
    int Width() const;
    int Height() const;

    // The surface to draw this frame into. SDL replaces it after a resize, so
    // fetch it every frame rather than keeping it. Null (logged) when SDL has none.
    SDL_Surface* Surface();
    // Shows what was drawn into the surface.
    bool Present();

    // The X11 window id, for tools that address the window from outside; 0 when
    // the video driver is not X11.
    unsigned long X11WindowId() const;
    // The video driver in use ("x11", "wayland", ...); empty when no window was ever opened.
    static std::string VideoDriver();

    // Fills the surface with the background colour: the drawing of a frame
    // before anything else is drawn.
    static void ClearSurface(SDL_Surface* surface);

private:
    SdlWindow(const SdlLibrary& sdl, SDL_Window* window);

    const SdlLibrary& m_sdl;
    SDL_Window* m_window = nullptr;
    std::uint32_t m_id = 0;
};

}  // namespace platform
