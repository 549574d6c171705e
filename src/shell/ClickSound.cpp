#include "shell/ClickSound.h"

#include <stdexcept>
#include <string>

#include "backend/LoginHandler.h"
#include "logging/Logger.h"
#include "shell/SoundService.h"

namespace shell {

namespace {

// Keys and clip types play under the one rule.
template <class Sound>
void PlayWhenEffectsOn(const Sound& sound) {
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    if (login == nullptr || !login->SoundFxEnabled) return;
    try {
        SoundService::Instance().Play(sound);
    } catch (const std::logic_error& error) {
        // No sound service in this run (tests, tools): nothing to play on.
        logging::Logger::Instance().Warning(std::string("no effect sound: ") + error.what());
    }
}

}  // namespace

void PlayEffectSound(const SoundKeyList& keys) { PlayWhenEffectsOn(keys); }

void PlayEffectClip(ClipType type) { PlayWhenEffectsOn(type); }

void PlayCommonClick() { PlayEffectSound(SoundsDictionary::OK_COMMON_CLICK); }

}  // namespace shell
