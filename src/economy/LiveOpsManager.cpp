/*
 * Works out which live ops run now and turns the first one that asks for a popup into an
 * announcement. GetLiveOpsProto refreshes the list through GetActiveLiveops, which skips completed
 * quests and tests the window of each other definition against server time. It also keeps the
 * chosen definition, so it has to run before OpenTheQuestAndCloseThePopup has a quest to name.
 */
#include "economy/LiveOpsManager.h"

#include <string>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "logging/Console.h"
#include "platform/SystemInfo.h"
#include "tutorial/TutorialManager.h"

namespace economy {
namespace {

constexpr std::int64_t k_oneDay = 86'400;

// A missing index or entry counts as 0 stages. A player without progress on the quest also counts
// 0, so the two are equal and GetActiveLiveops leaves out a quest the tables do not know.
std::size_t StageCount(const data::GameTables& tables, const data::LiveOpsInfo& definition) {
    if (!tables.QuestsIndex.Has()) return 0;
    const auto* stages = tables.QuestsIndex->FindValue(definition.DescriptorKey());
    return stages != nullptr ? stages->size() : 0;
}

// No profile, no quest status and no entry all read as nothing completed. Progress is keyed by the
// definition's id, whereas StageCount looks up by DescriptorKey.
int CompletedStages(const data::ProfileData* profile, const data::LiveOpsInfo& definition) {
    if (profile == nullptr || !profile->QuestsStatus) return 0;
    const int* completed = profile->QuestsStatus->FindValue(definition.id);
    return completed != nullptr ? *completed : 0;
}

}  // namespace

std::optional<LiveOpsManager::Window> LiveOpsManager::RunningWindow(const data::LiveOpsInfo& definition) const {
    const std::optional<json::DateTime> start = platform::ParseDate(definition.start);
    const std::optional<json::DateTime> end = platform::ParseDate(definition.end);
    if (!start || !end) return std::nullopt;
    // Midnight of the day after `end` on the calendar, so a day of a daylight-saving
    // change still ends at midnight.
    const std::optional<json::DateTime> endDay =
        json::DateTime::FromParts(end->Year(), end->Month(), end->Day(), 0, 0, 0, end->Kind(), 0, end->OffsetMinutes());
    if (!endDay) return std::nullopt;
    const platform::SystemInfo* device = platform::SystemInfoSlot::Of(GetEngine()).info.get();
    // An end on the 10th gives a window up to 00:00 on the 11th. The day is added to the calendar
    // date before the conversion to Unix seconds, not to the seconds afterwards.
    return Window{platform::DeviceUnixSeconds(*start, device),
                  platform::DeviceUnixSeconds(endDay->AddSeconds(k_oneDay), device)};
}

std::vector<LiveOpsManager::Definition> LiveOpsManager::GetActiveLiveops() const {
    const tutorial::TutorialManager* director = tutorial::TutorialManager::Instance();
    // With no tutorial manager present, nothing is held back.
    if (director != nullptr && !director->AllTutorialsViewed()) return {};

    const std::int64_t now = data::PlayerProgressController::Instance().GetNormalizedTimestamp();
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    std::vector<Definition> active;
    for (const Definition& definition : LiveOpsData::Instance().Definitions()) {
        // A quest with 3 of 5 stages done stays in, one with 5 of 5 is left out. This test comes
        // before the dates are read, so a completed quest with unreadable dates is not logged.
        if (static_cast<std::size_t>(CompletedStages(profile.get(), *definition)) == StageCount(*tables, *definition)) {
            continue;
        }
        const std::optional<Window> window = RunningWindow(*definition);
        if (!window) {
            logging::Console::WriteLine("[LiveOpsManager] live op " + definition->id + ": start \"" +
                                        definition->start + "\" or end \"" + definition->end +
                                        "\" is not a date; it is left out");
            continue;
        }
        if (window->start <= now && now <= window->end) active.push_back(definition);
    }
    return active;
}

std::optional<ProtopopupItem> LiveOpsManager::GetLiveOpsProto() {
    m_activeLiveOps = GetActiveLiveops();
    m_liveOpsInfo.reset();
    for (const Definition& definition : m_activeLiveOps) {
        if (definition->popup != "true") continue;
        m_liveOpsInfo = definition;
        ProtopopupItem announcement;
        announcement.id = definition->id;
        announcement.message = definition->text;
        announcement.bodyImageURL = definition->bodyImageUrl;
        announcement.headerMonster = definition->monster;
        // The header is a text key, made by putting # before the name; openQuest carries the bare
        // name.
        announcement.headerText = "#" + definition->name;
        announcement.subtittleText = "#quest_tittle";
        announcement.order = definition->order;
        announcement.openQuest = definition->name;
        announcement.waitImages = definition->waitImages;
        return announcement;
    }
    return std::nullopt;
}

void LiveOpsManager::OpenTheQuestAndCloseThePopup() {
    if (!m_liveOpsInfo) {
        logging::Console::WriteLine("[LiveOpsManager] no quest was announced");
        return;
    }
    logging::Console::WriteLine("[LiveOpsManager] the stage map of " + m_liveOpsInfo->id +
                                " opens with the quests screen");
}

}  // namespace economy
