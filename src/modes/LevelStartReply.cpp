/*
 * Turns the server's answer to StartLevel into a match that is ready to be fought. Apply parses
 * the reply, stores its profile and returns the lives, world and node. PrepareMatch takes the
 * colours and rounds from the stored profile, so it belongs after Apply.
 */
#include "modes/LevelStartReply.h"

#include <exception>
#include <memory>
#include <vector>

#include "battle/rules/MatchSetupData.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "data/RuleArithmetic.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "modes/Helper.h"

namespace modes {
namespace {

// A missing text and a text that is no whole number both give nullopt, so callers need one check.
std::optional<int> WholeNumber(const std::optional<std::string>& text) {
    return text ? data::ParseInt32(*text) : std::nullopt;
}

}  // namespace

std::optional<LevelStartReply::Level> LevelStartReply::Apply(const std::string& reply, std::string_view who) {
    logging::Logger& log = logging::Logger::Instance();
    data::ProfileResolverResponse response;
    if (const json::Result read = json::Read(reply, response); !read) {
        log.Error(std::string(who) + ": the StartLevel reply is no profile reply: " + read.Message());
        return std::nullopt;
    }
    auto profile = std::make_shared<data::ProfileData>(std::move(response.profile));
    // The profile is stored before the level is checked, so it stays in place even when Apply
    // returns nullopt.
    data::PlayerProgressController::Instance().SetProfileData(profile);

    const std::optional<data::RichLevelData>& level = profile->CurrentLevel;
    const std::optional<int> lives = level ? WholeNumber(level->lifes) : std::nullopt;
    const std::optional<int> world = level ? WholeNumber(level->world) : std::nullopt;
    const std::optional<int> node = level ? WholeNumber(level->node) : std::nullopt;
    // The order matters: `lives` is set only if a level exists, so `level->number` is reached only
    // with one present.
    if (response.result == data::ProfileResolverResult::KO || !lives || !world || !node || !WholeNumber(level->number)) {
        log.Error(std::string(who) + ": StartLevel gave no playable level; no prefight opens");
        return std::nullopt;
    }
    return Level{*lives, *world, *node};
}

bool LevelStartReply::PrepareMatch(int world, int node, int lives, std::string_view who) {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    if (!profile) return false;
    battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
    try {
        // Colours and rounds are both parsed before `setup` is touched, so an exception from
        // either leaves the previous setup unchanged.
        const std::vector<board::ElementType> colours = Helper::ParseColors(*profile);
        std::vector<battle::RoundData> rounds = Helper::ParseLevel(*profile, "CurrentLevel");
        setup.GameType = battle::GameType::Normal;
        setup.SetNextMatch(battle::GameMode::PVE, std::nullopt, node, world, std::move(rounds),
                           std::make_shared<std::vector<board::ElementType>>(colours));
        setup.LevelLives = lives;
    } catch (const std::exception& failure) {
        logging::Logger::Instance().Error(std::string(who) + ": the next match: " + failure.what());
        return false;
    }
    return true;
}

}  // namespace modes
