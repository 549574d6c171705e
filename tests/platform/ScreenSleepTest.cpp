#include "platform/ScreenSleep.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/SdlLibrary.h"

namespace platform {
namespace {

// With SDL's video running the switch reaches its screen saver; without it only the wish
// is kept (a headless run has no screen to keep on).
TEST(DesktopScreenSleep, SwitchesTheScreenSaverWhileVideoRuns) {
    DesktopScreenSleep sleep;
    sleep.SetKeepAwake(true);
    EXPECT_TRUE(sleep.KeepAwake());

    std::string error;
    const SdlLibrary* sdl = SdlLibrary::Get(error);
    ASSERT_NE(sdl, nullptr) << error;
    sdl->SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(sdl->SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << sdl->SDL_GetError();
    sleep.SetKeepAwake(false);
    EXPECT_EQ(sdl->SDL_IsScreenSaverEnabled(), SDL_TRUE);
    sleep.SetKeepAwake(true);
    EXPECT_EQ(sdl->SDL_IsScreenSaverEnabled(), SDL_FALSE);
    EXPECT_TRUE(sleep.KeepAwake());
    sleep.SetKeepAwake(false);
    EXPECT_EQ(sdl->SDL_IsScreenSaverEnabled(), SDL_TRUE);
    sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
} // namespace platform
