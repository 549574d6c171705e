#include "platform/sdl/SdlWindow.h"

#include "logging/Logger.h"
#include "platform/sdl/SdlLibrary.h"

// Last: SDL_syswm.h brings in Xlib and its macros.
#include <SDL_syswm.h>

namespace platform {

namespace {

// A dark neutral grey: what shows where nothing is drawn.
constexpr Uint8 k_background[3] = {24, 24, 28};

// SDL's stand-in drivers that open no window anyone can see.
bool ShowsNothing(const char* driver) {
    const std::string name = driver != nullptr ? driver : "";
    return name == "offscreen" || name == "dummy";
}

// SDL keeps state (its D-Bus connection among it) until SDL_Quit; let it go
// once no part of SDL is in use any more.
void StopVideo(const SdlLibrary& sdl) {
    sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (sdl.SDL_WasInit(0) == 0) sdl.SDL_Quit();
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const SdlWindowOptions& options, std::string& error) {
    const SdlLibrary* library = SdlLibrary::Get(error);
    if (library == nullptr) return nullptr;
    const SdlLibrary& sdl = *library;
    // The window surface in system memory, without a GPU renderer behind it.
    sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Interrupts stay with the program's own handlers instead of becoming SDL_QUIT.
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (") + sdl.SDL_GetError() + ")";
        if (sdl.SDL_WasInit(0) == 0) sdl.SDL_Quit();
        return nullptr;
    }
    // Without a display SDL falls back to a driver that draws into memory; a
    // window nobody sees is no window, unless SDL_VIDEODRIVER asked for it.
    const char* asked = sdl.SDL_getenv("SDL_VIDEODRIVER");
    if (ShowsNothing(sdl.SDL_GetCurrentVideoDriver()) && (asked == nullptr || !ShowsNothing(asked))) {
        error = "no display to open a window on (no X11 or Wayland display found; SDL offered only its \"" +
                std::string(sdl.SDL_GetCurrentVideoDriver()) + "\" driver)";
        StopVideo(sdl);
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = sdl.SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                              options.width, options.height, flags);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + sdl.SDL_GetError();
        StopVideo(sdl);
        return nullptr;
    }
    // Typed characters arrive as text events (the input fields read them).
    sdl.SDL_StartTextInput();
    return std::unique_ptr<SdlWindow>(new SdlWindow(sdl, window));
}

SdlWindow::SdlWindow(const SdlLibrary& sdl, SDL_Window* window)
    : m_sdl(sdl), m_window(window), m_id(sdl.SDL_GetWindowID(window)) {}

SdlWindow::~SdlWindow() {
    m_sdl.SDL_DestroyWindow(m_window);
    StopVideo(m_sdl);
}

int SdlWindow::Width() const {
    int width = 0;
    m_sdl.SDL_GetWindowSize(m_window, &width, nullptr);
    return width;
}

int SdlWindow::Height() const {
    int height = 0;
    m_sdl.SDL_GetWindowSize(m_window, nullptr, &height);
    return height;
}

SDL_Surface* SdlWindow::Surface() {
    SDL_Surface* surface = m_sdl.SDL_GetWindowSurface(m_window);
    if (surface == nullptr) {
        logging::Logger::Instance().Error(std::string("SdlWindow: no window surface: ") + m_sdl.SDL_GetError());
    }
    return surface;
}

bool SdlWindow::Present() {
    if (m_sdl.SDL_UpdateWindowSurface(m_window) != 0) {
        logging::Logger::Instance().Error(std::string("SdlWindow: cannot show the frame: ") + m_sdl.SDL_GetError());
        return false;
    }
    return true;
}

unsigned long SdlWindow::X11WindowId() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (m_sdl.SDL_GetWindowWMInfo(m_window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return static_cast<unsigned long>(info.info.x11.window);
}

std::string SdlWindow::VideoDriver() {
    const SdlLibrary* sdl = SdlLibrary::IfLoaded();
    const char* name = sdl != nullptr ? sdl->SDL_GetCurrentVideoDriver() : nullptr;
    return name != nullptr ? name : "";
}

void SdlWindow::ClearSurface(SDL_Surface* surface) {
    // A surface comes from SDL, so SDL is loaded when there is one.
    const SdlLibrary* sdl = SdlLibrary::IfLoaded();
    if (surface == nullptr || sdl == nullptr) return;
    sdl->SDL_FillRect(surface, nullptr,
                      sdl->SDL_MapRGB(surface->format, k_background[0], k_background[1], k_background[2]));
}

}  // namespace platform
