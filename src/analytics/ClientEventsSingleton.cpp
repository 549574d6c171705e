/*
 * Turns the profile's current level into a dotted action path and hands it to
 * Analytics::SendAction, which sends or queues it.
 */
#include "analytics/ClientEventsSingleton.h"

#include "analytics/Analytics.h"
#include "data/ProfileData.h"
#include "logging/Logger.h"

namespace analytics {

void ClientEventsSingleton::MatchStarted(const data::ProfileData& profile, const std::string& trigger,
                                         const std::string& type) {
    if (!profile.CurrentLevel) {
        logging::Logger::Instance().Error("[Analytics] match started without a current level; not tracked");
        return;
    }
    const data::RichLevelData& level = *profile.CurrentLevel;
    // World "3" and node "12" give "section.match.starts.world.3.node.12"; an unset world leaves
    // its place empty, as in "world..node.12".
    Analytics::SendAction("section.match.starts.world." + level.world.value_or(std::string()) + ".node." +
                              level.node.value_or(std::string()),
                          trigger, type);
}

}  // namespace analytics
