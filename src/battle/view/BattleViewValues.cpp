/*
 * Gives the battle's views table values and sounds without letting a TablesError or a
 * std::logic_error stop them: each call asks the shared tables or the sound service afresh, and
 * such a failure ends as a logged warning with a usable result.
 */
#include "battle/view/BattleViewValues.h"

#include <stdexcept>
#include <string>

#include "backend/LoginHandler.h"

#include "data/PropsData.h"
#include "data/TablesError.h"
#include "logging/Logger.h"
#include "shell/SoundService.h"

namespace battle {

float GameplayValue(std::string_view reader, std::string_view name, float fallback) {
    try {
        // A stored 0 is returned as it is; the fallback replaces only a lookup that throws
        // TablesError.
        return data::PropsData::Instance().Tables()->Gameplay.GetFloat(name);
    } catch (const data::TablesError& error) {
        logging::Logger::Instance().Warning(std::string(reader) + ": no " + std::string(name) + " in the tables (" +
                                            error.what() + "), using " + std::to_string(fallback));
        return fallback;
    }
}

float NeutralDamageMultiplier(std::string_view reader) {
    try {
        const auto tables = data::PropsData::Instance().Tables();
        // A null pointer means the row is absent, which keeps it apart from a row holding 0.
        if (const float* normal = tables->DamageValues->FindValue("normal")) return *normal;
        logging::Logger::Instance().Warning(std::string(reader) + ": DamageValues has no \"normal\", using 1");
    } catch (const data::TablesError& error) {
        logging::Logger::Instance().Warning(std::string(reader) + ": " + error.what() + ", using 1 as neutral");
    }
    return 1.0f;
}

void PlayBattleSound(std::string_view path) {
    const backend::LoginData* login = backend::LoginHandler::LoginData();
    // Missing login data counts as sound effects switched off.
    if (login == nullptr || !login->SoundFxEnabled) return;
    try {
        shell::SoundService::Instance().Play(path);
    } catch (const std::logic_error& error) {
        logging::Logger::Instance().Warning(std::string("no battle sound: ") + error.what());
    }
}

}  // namespace battle
