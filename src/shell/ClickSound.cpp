#include "shell/ClickSound.h"

#include <stdexcept>

#include "backend/LoginHandler.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"

namespace shell {

void PlayCommonClick() {
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    if (login == nullptr || !login->SoundFxEnabled) return;
    try {
        SoundService::Instance().Play(SoundsDictionary::OK_COMMON_CLICK);
    } catch (const std::logic_error&) {
        // No sound service in this run (tests, tools): nothing to play on.
    }
}

}  // namespace shell
