#include "platform/ScreenSleep.h"

#include <SDL.h>

namespace platform {

void DesktopScreenSleep::SetKeepAwake(bool keepAwake) {
    m_keepAwake = keepAwake;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (keepAwake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace platform
