/*
 * Runs the lobby's start-up popups as one queue. Start initialises the scene's own popups, gathers
 * offers, a quest announcement and mails into one ordered candidate list, then builds a popup for
 * each and inserts it into m_popupsToHandle. A coroutine walks that list, showing one popup and
 * waiting for its answer before going on. The popup type stamped on a record while gathering
 * decides later which callbacks its popup receives. The time of the last gathering is static, so
 * it is shared by every instance in the process.
 */
#include "shell/PopupManager.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "economy/LiveOpsManager.h"
#include "economy/MailData.h"
#include "economy/Mailbox.h"
#include "economy/ProtoPopup.h"
#include "economy/ProtoPopupResources.h"
#include "engine/Engine.h"
#include "logging/Console.h"
#include "platform/SystemInfo.h"
#include "shell/PopupBase.h"
#include "tutorial/TutorialManager.h"

namespace shell {
namespace {

using economy::ProtopopupItem;
using economy::ProtopopupType;

// The Unix seconds of one of a record's dates; nothing when it is absent or unreadable.
std::optional<std::int64_t> RecordDate(const std::optional<std::string>& text, const platform::SystemInfo* device) {
    if (!text) return std::nullopt;
    const std::optional<json::DateTime> parsed = platform::ParseDate(*text);
    if (!parsed) return std::nullopt;
    return platform::DeviceUnixSeconds(*parsed, device);
}

std::string Quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "none"; }

bool AllTutorialsViewed() {
    // Without a director no sequential tutorial can be under way.
    const tutorial::TutorialManager* director = tutorial::TutorialManager::Instance();
    return director == nullptr || director->AllTutorialsViewed();
}

// The queue position of the scene's first popup among the remote ones. Tables without
// a usable value put the scene's popups after every remote one.
int DailyRewardOrder(const data::GameTables& tables) {
    try {
        return tables.Gameplay.GetInt("k_DailyRewardOrder");
    } catch (const data::TablesError& error) {
        logging::Console::WriteLine(std::string("[PopupManager] ") + error.what() + "; the scene's popups come last");
        // With this threshold no ordinary order value reaches it, so PreparePopups leaves no gap
        // and the remote popups fill the front positions.
        return std::numeric_limits<int>::max();
    }
}

// Stability matters: records with equal order keep the sequence in which they were gathered.
void StableSortByOrder(std::vector<ProtopopupItem>& records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const ProtopopupItem& a, const ProtopopupItem& b) { return a.order < b.order; });
}

}  // namespace

PopupManager::QueueEnd& PopupManager::QueueEndOf(engine::Engine& engine) { return engine.Services().Get<QueueEnd>(); }

// Serves two callers with different tolerance: GetActiveOffers skips a bad record and keeps the
// rest, while GatherCandidates stops at the first one and discards the whole result. Without a
// popup table the scan is empty and carries no fault.
PopupManager::OfferScan PopupManager::ScanOffers(bool stopAtFault) const {
    OfferScan scan;
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    if (!tables->Popups.Has()) return scan;
    const std::int64_t now = data::PlayerProgressController::Instance().GetNormalizedTimestamp();
    const platform::SystemInfo* device = platform::SystemInfoSlot::Of(GetEngine()).info.get();
    for (const ProtopopupItem& record : *tables->Popups) {
        const std::optional<std::int64_t> start = RecordDate(record.dateStart, device);
        const std::optional<std::int64_t> end = RecordDate(record.dateEnd, device);
        if (!start || !end) {
            const std::string fault =
                "popup " + Quoted(record.id) + ": " +
                (!start ? "dateStart " + Quoted(record.dateStart) : "dateEnd " + Quoted(record.dateEnd)) +
                " is not a date";
            // Only the first fault is kept; when both dates are bad, the start date is the one
            // reported.
            if (!scan.fault) scan.fault = fault;
            if (stopAtFault) return scan;
            logging::Console::WriteLine("[PopupManager] " + fault + "; it is left out");
            continue;
        }
        // Both ends are inclusive. With a start of 500 and an end of 1,000, the record is active
        // from 500 up to 87,400 and inactive at 87,401.
        if (*start <= now && now <= *end + k_offerGraceSeconds && ProtopopupItem::IsPresent(record.popup)) {
            scan.active.push_back(record);
        }
    }
    return scan;
}

std::vector<ProtopopupItem> PopupManager::GetActiveOffers() const { return ScanOffers(false).active; }

// Appends to `candidates` and leaves it untouched when it returns false, since the date check
// comes before the first push.
bool PopupManager::GatherCandidates(std::vector<ProtopopupItem>& candidates) const {
    OfferScan scan = ScanOffers(true);
    if (scan.fault) {
        logging::Console::WriteLine("[PopupManager] " + *scan.fault + "; the start-up popups are not prepared");
        return false;
    }
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    StableSortByOrder(scan.active);
    for (ProtopopupItem& offer : scan.active) {
        const bool sellsNothing = !ProtopopupItem::HasText(offer.shopItemID);
        // An offer that names no shop item is kept as a plain announcement. One that names an item
        // is dropped when the shop table is absent or does not hold that item.
        if (!sellsNothing && !(tables->ShopItems.Has() && tables->ShopItems->FindValue(*offer.shopItemID))) continue;
        offer.popupType = ProtopopupType::Offer;
        candidates.push_back(std::move(offer));
    }

    if (economy::LiveOpsManager* liveops = m_liveops.Get()) {
        if (std::optional<ProtopopupItem> announcement = liveops->GetLiveOpsProto()) {
            announcement->popupType = ProtopopupType::Quest;
            candidates.push_back(std::move(*announcement));
        }
    }

    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    for (const ProtopopupItem& mail : economy::MailData::Instance().AllMailsData()) {
        // A mail counts as seen only when the profile lists its id. Without an id, a profile or a
        // mail list it counts as unseen and may be shown.
        const bool seen = mail.id && profile && profile->Mails && profile->Mails->FindValue(*mail.id);
        if (seen || !ProtopopupItem::IsPresent(mail.popup)) continue;
        ProtopopupItem copy = mail;
        copy.popupType = ProtopopupType::Mail;
        candidates.push_back(std::move(copy));
    }

    // Merges the three sources by order. On a tie offers come first, then the quest, then mails,
    // because that is the order they were pushed in.
    StableSortByOrder(candidates);
    return true;
}

void PopupManager::Start() {
    // Outside input (the tables' records, the mailbox) must not take the lobby down.
    try {
        PreparePopups();
    } catch (const std::exception& error) {
        logging::Console::WriteLine(std::string("[PopupManager] the start-up popups are not prepared: ") +
                                    error.what());
    }
}

// The order of steps matters. The scene's popups get Init before any remote popup is inserted, and
// they get it even when the gathering fails or the interval has not passed. In those two cases the
// queue is not started, so the queue-end callback is not called either.
void PopupManager::PreparePopups() {
    if (!AllTutorialsViewed()) return;
    StartPopups();
    const std::int64_t deviceNow = GetEngine().Clock().UtcNowUnixSeconds();

    std::vector<ProtopopupItem> candidates;
    if (!GatherCandidates(candidates)) return;

    // Checked after the gathering, so a failed gathering leaves the timestamp alone and the next
    // start tries again. After a gathering at 1,000, a start at 44,200 stops here and one at
    // 44,201 goes on.
    if (lastOffersTs && deviceNow - *lastOffersTs < k_offersInterval) return;
    lastOffersTs = deviceNow;

    const int threshold = DailyRewardOrder(*data::PropsData::Instance().Tables());
    // One position is left out before the first candidate that reaches the threshold:
    // the scene's first popup comes to stand there.
    int position = 0;
    bool passed = false;
    for (ProtopopupItem& candidate : candidates) {
        // With orders 1, 5 and 9 and a threshold of 5, the candidates get positions 0, 2 and 3.
        // Inserted in turn into a list holding one scene popup, they leave that popup at position
        // 1.
        if (!passed && candidate.order >= threshold) {
            ++position;
            passed = true;
        }
        // The table's order value is replaced by the queue position, because InstantiateProtoPopup
        // passes this field to AddPopupAtIndex as the index. Candidates must therefore be inserted
        // in ascending position.
        candidate.order = position;
        InstantiateProtoPopup(candidate, true);
        ++position;
    }
    StartCoroutine(HandleStartupPopups(), "HandleStartupPopups");
}

engine::GameObject* PopupManager::InstantiateProtoPopup(const ProtopopupItem& _offer, bool init) {
    const std::string type = _offer.type.value_or("");
    const std::shared_ptr<engine::ObjectTemplate> popupTemplate =
        m_protoPopupResources ? m_protoPopupResources->GetProtoPopup(type) : nullptr;
    if (!popupTemplate) {
        logging::Console::WriteLine("[PopupManager] no popup template for \"" + type + "\"; popup " +
                                    Quoted(_offer.id) + " is not shown");
        return nullptr;
    }
    engine::GameObject& object = GetEngine().Instantiate(*popupTemplate, m_protoPopupParent.Get());
    economy::ProtoPopup* popup = object.GetComponent<economy::ProtoPopup>();
    if (popup == nullptr) {
        logging::Console::WriteLine("[PopupManager] the template for \"" + type + "\" holds no popup");
        // The copy already exists under the popup parent, so it is destroyed before giving up.
        GetEngine().Destroy(&object);
        return nullptr;
    }
    if (init) {
        popup->InitPopup(_offer);
        AddPopupAtIndex(object, _offer.order);
    } else {
        popup->ShowPopup(_offer, {}, {}, false, {});
    }
    return &object;
}

void PopupManager::AddPopupAtIndex(engine::GameObject& pGo, int pIndex) {
    // The negative case is clamped before the cast; otherwise -1 would become a huge unsigned
    // value and append instead of inserting first. In a list of three, index 7 becomes 3.
    const std::size_t index = std::min(static_cast<std::size_t>(std::max(pIndex, 0)), m_popupsToHandle.size());
    m_popupsToHandle.insert(m_popupsToHandle.begin() + static_cast<std::ptrdiff_t>(index), engine::Ref(pGo));
}

void PopupManager::StartPopups() {
    for (const engine::Ref<engine::GameObject>& entry : m_popupsToHandle) {
        if (engine::GameObject* object = entry.Get()) {
            if (PopupBase* popup = object->GetComponent<PopupBase>()) popup->Init();
        }
    }
}

void PopupManager::Init() { StartCoroutine(HandleStartupPopups(), "HandleStartupPopups"); }

engine::Routine PopupManager::HandleStartupPopups() {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    // Leaving here skips the queue-end callback as well, since the queue has not run.
    if (!profile || !profile->AllNewTutorialsFinished) co_return;

    // The callbacks may outlive this routine (a popup answering after the lobby is
    // gone), so what they set and reach is shared or held weakly.
    const auto open = std::make_shared<bool>(false);
    // Walks by index and reads the size again each time, because the list may grow while the
    // routine is suspended and an insertion can invalidate iterators.
    for (std::size_t i = 0; i < m_popupsToHandle.size(); ++i) {
        engine::GameObject* object = m_popupsToHandle[i].Get();
        PopupBase* popup = object != nullptr ? object->GetComponent<PopupBase>() : nullptr;
        if (popup == nullptr) {
            logging::Console::WriteLine("[PopupManager] queue entry " + std::to_string(i) + " has no popup; skipped");
            continue;
        }
        // Each popup gets its own `closed` flag, so a late close from an earlier popup cannot
        // release the current wait. `open` is shared by the whole queue, so a main action ends it
        // whichever popup it comes from.
        const auto closed = std::make_shared<bool>(false);
        const auto onClose = [closed] {
            logging::Console::WriteLine("closed");
            *closed = true;
        };
        const economy::ProtoPopup* remote = object->GetComponent<economy::ProtoPopup>();
        // Empty for the scene's own popups and for a remote one without a record; these take the
        // last branch, together with offers.
        const std::optional<ProtopopupType> kind =
            remote != nullptr && remote->protoItem ? std::optional(remote->protoItem->popupType) : std::nullopt;

        if (kind == ProtopopupType::Mail) {
            const engine::Ref<economy::Mailbox> mails = m_mails;
            if (economy::Mailbox* mailbox = mails.Get()) {
                // The mailbox is told about the mail before its popup is shown, and receives a
                // copy of the popup's record.
                const ProtopopupItem mail = *remote->protoItem;
                mailbox->OnVersionMailClick(mail);
            } else {
                logging::Console::WriteLine("[PopupManager] no mailbox: the mail is shown unclaimed");
            }
            // Opening a mail's chest presents its loot; the queue goes on.
            popup->TryShowPopup(onClose, [mails] {
                logging::Console::WriteLine("open");
                if (economy::Mailbox* mailbox = mails.Get()) mailbox->OnLootClick();
            });
        } else if (kind == ProtopopupType::Quest) {
            const engine::Ref<economy::LiveOpsManager> liveops = m_liveops;
            // The manager is held weakly, so an answer that comes after it is gone still sets the
            // flag but opens no quest.
            popup->TryShowPopup(onClose, [open, liveops] {
                logging::Console::WriteLine("open");
                *open = true;
                if (economy::LiveOpsManager* manager = liveops.Get()) manager->OpenTheQuestAndCloseThePopup();
            });
        } else {
            popup->TryShowPopup(onClose, [open] {
                logging::Console::WriteLine("open");
                *open = true;
            });
        }

        // The condition holds both flags by shared ownership. A popup with nothing to show calls
        // onClose at once, so the condition is already true when the wait begins.
        engine::WaitUntil answered{[closed, open] { return *closed || *open; }};
        co_await answered;
        // A close moves on to the next entry; a main action leaves the remaining popups unshown.
        if (*open) break;
    }

    // Reached after a main action, after the last popup and with an empty queue alike. An unset
    // callback is skipped.
    if (const QueueEnd& queueEnd = QueueEndOf(GetEngine()); queueEnd.onQueueEnded) queueEnd.onQueueEnded();
}

}  // namespace shell
