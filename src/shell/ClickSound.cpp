/*
 * Plays effect sounds only when a login record exists and its sound-effect switch is on. Both
 * entry points read that record anew on each call, so a changed switch counts from the next sound.
 * A std::logic_error on the way to the sound service becomes a logged warning; other exceptions
 * reach the caller.
 */
#include "shell/ClickSound.h"

#include <stdexcept>
#include <string>

#include "backend/LoginHandler.h"
#include "logging/Logger.h"
#include "shell/SoundService.h"

namespace shell {

void PlayEffectSound(const SoundKeyList& keys) {
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    if (login == nullptr || !login->SoundFxEnabled) return;
    try {
        SoundService::Instance().Play(keys);
    } catch (const std::logic_error& error) {
        // No sound service in this run (tests, tools): nothing to play on.
        logging::Logger::Instance().Warning(std::string("no effect sound: ") + error.what());
    }
}

void PlayEffectClip(ClipType type) {
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    if (login == nullptr || !login->SoundFxEnabled) return;
    try {
        SoundService::Instance().Play(type);
    } catch (const std::logic_error& error) {
        logging::Logger::Instance().Warning(std::string("no effect sound: ") + error.what());
    }
}

void PlayCommonClick() { PlayEffectSound(SoundsDictionary::OK_COMMON_CLICK); }

}  // namespace shell
