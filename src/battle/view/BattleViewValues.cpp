#include "battle/view/BattleViewValues.h"

#include <string>

#include "data/PropsData.h"
#include "data/TablesError.h"
#include "logging/Logger.h"

namespace battle {

float GameplayValue(std::string_view reader, std::string_view name, float fallback) {
    try {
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
        if (const float* normal = tables->DamageValues->FindValue("normal")) return *normal;
        logging::Logger::Instance().Warning(std::string(reader) + ": DamageValues has no \"normal\", using 1");
    } catch (const data::TablesError& error) {
        logging::Logger::Instance().Warning(std::string(reader) + ": " + error.what() + ", using 1 as neutral");
    }
    return 1.0f;
}

}  // namespace battle
