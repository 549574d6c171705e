#pragma once

#include <memory>
#include <string>

// For the functions' types and SDL's macros only: nothing links these
// libraries, their functions are reached through SdlLibrary.
#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

// SDL_syswm.h would bring Xlib and its macros into every file that draws; its
// one function is declared here as that header declares it (SdlLibrary.cpp
// includes the header too, so the compiler holds the two to the same type).
struct SDL_SysWMinfo;
extern "C" DECLSPEC SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

// Every function the program calls in each library, named once here.
#define KARVO_SDL_FUNCTIONS(X)        \
    X(SDL_ConvertSurfaceFormat)       \
    X(SDL_CreateRGBSurfaceWithFormat) \
    X(SDL_CreateWindow)               \
    X(SDL_DestroyWindow)              \
    X(SDL_DisableScreenSaver)         \
    X(SDL_EnableScreenSaver)          \
    X(SDL_FillRect)                   \
    X(SDL_FreeSurface)                \
    X(SDL_GetCurrentVideoDriver)      \
    X(SDL_GetError)                   \
    X(SDL_GetRGB)                     \
    X(SDL_GetWindowFlags)             \
    X(SDL_GetWindowID)                \
    X(SDL_GetWindowSize)              \
    X(SDL_GetWindowSurface)           \
    X(SDL_GetWindowWMInfo)            \
    X(SDL_InitSubSystem)              \
    X(SDL_IsScreenSaverEnabled)       \
    X(SDL_LockSurface)                \
    X(SDL_MapRGB)                     \
    X(SDL_PollEvent)                  \
    X(SDL_Quit)                       \
    X(SDL_QuitSubSystem)              \
    X(SDL_SetHint)                    \
    X(SDL_StartTextInput)             \
    X(SDL_UnlockSurface)              \
    X(SDL_UpdateWindowSurface)        \
    X(SDL_WasInit)                    \
    X(SDL_getenv)

// TTF_GetError is a macro for SDL_GetError.
#define KARVO_SDL_TTF_FUNCTIONS(X)    \
    X(TTF_CloseFont)                  \
    X(TTF_Init)                       \
    X(TTF_OpenFont)                   \
    X(TTF_Quit)                       \
    X(TTF_RenderUTF8_Blended_Wrapped) \
    X(TTF_SetFontWrappedAlign)

#define KARVO_PNG_FUNCTIONS(X) \
    X(png_image_free)          \
    X(png_image_write_to_file)

namespace platform {

// The shared libraries by their sonames, as the Debian runtime packages
// (libsdl2-2.0-0, libsdl2-ttf-2.0-0, libpng16-16) install them.
struct SdlLibraryNames {
    std::string sdl = "libSDL2-2.0.so.0";
    std::string ttf = "libSDL2_ttf-2.0.so.0";
    std::string png = "libpng16.so.16";
};

// The drawing libraries (SDL2, SDL2_ttf, libpng), opened when something first
// draws or opens a window. A run that never draws maps none of them, nor the
// forty-odd libraries they pull in (X11, Wayland, sound, fonts, D-Bus).
// Call a function through its member of the same name: `sdl->SDL_FillRect(...)`.
class SdlLibrary {
public:
    // The process's libraries, opened on the first call and never unloaded;
    // safe from any thread. Null with `error` set ("cannot load
    // libSDL2-2.0.so.0: <why>") when a library or one of its functions is
    // missing; every later call gives the same answer.
    static const SdlLibrary* Get(std::string& error);

    // The process's libraries if Get has opened them, else null; never opens them.
    static const SdlLibrary* IfLoaded();

    // Opens the named libraries and resolves every function, apart from the
    // process's own copy (Get). A library opened here stays loaded.
    static std::unique_ptr<SdlLibrary> Open(const SdlLibraryNames& names, std::string& error);

#define KARVO_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    KARVO_SDL_FUNCTIONS(KARVO_SDL_MEMBER)
    KARVO_SDL_TTF_FUNCTIONS(KARVO_SDL_MEMBER)
    KARVO_PNG_FUNCTIONS(KARVO_SDL_MEMBER)
#undef KARVO_SDL_MEMBER
};

}  // namespace platform
