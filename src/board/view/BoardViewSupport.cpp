/*
 * Reads tuning values and plays sounds for the board's effects so that a running routine can carry
 * on when a value or the sound service is missing.
 */
#include "board/view/BoardViewSupport.h"

#include <stdexcept>
#include <string>

#include "backend/LoginHandler.h"
#include "data/PropsData.h"
#include "data/TablesError.h"
#include "logging/Logger.h"
#include "shell/SoundService.h"

namespace board {

float GameplayValue(std::string_view owner, std::string_view name, float fallback) {
    try {
        return data::PropsData::Instance().Tables()->Gameplay.GetFloat(name);
    } catch (const data::TablesError& error) {
        logging::Logger::Instance().Warning(std::string(owner) + ": no " + std::string(name) + " in the tables (" +
                                            error.what() + "), using " + (fallback == 0.f ? "0" : "1"));
        return fallback;
    }
}

void PlayBoardSound(const shell::SoundKeyList& keys, bool gated) {
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    // No login data counts as sound switched off, and the sound service is then not touched.
    if (login == nullptr || !login->SoundFxEnabled) return;
    try {
        if (gated) {
            shell::SoundService::Instance().PlayGated(keys);
        } else {
            shell::SoundService::Instance().Play(keys);
        }
    } catch (const std::logic_error& error) {
        // Only std::logic_error and types derived from it end here; other exceptions reach the
        // caller.
        logging::Logger::Instance().Warning(std::string("no board sound: ") + error.what());
    }
}

}  // namespace board
