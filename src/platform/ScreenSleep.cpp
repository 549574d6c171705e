#include "platform/ScreenSleep.h"

#include "platform/sdl/SdlLibrary.h"

namespace platform {

void DesktopScreenSleep::SetKeepAwake(bool keepAwake) {
    m_keepAwake = keepAwake;
    // A run that never opened the drawing libraries has no window either.
    const SdlLibrary* sdl = SdlLibrary::IfLoaded();
    if (sdl == nullptr || sdl->SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (keepAwake) {
        sdl->SDL_DisableScreenSaver();
    } else {
        sdl->SDL_EnableScreenSaver();
    }
}

}  // namespace platform
