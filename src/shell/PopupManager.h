#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/ProtopopupItem.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace economy {
class LiveOpsManager;
class Mailbox;
class ProtoPopupResources;
}  // namespace economy

namespace shell {

// The lobby's start-up popup queue. When it starts it gathers what the player should
// see on arriving (the tables' active offers, the live-op quest announcement, the mails
// that ask for a popup), puts them among the scene's own popups and shows them one at a
// time; the first main action taken ends the queue. At the queue's end the pending deep
// link is handed over. The gathering runs at most once in 12 hours of device time per
// run of the app.
//
// The records shown are the queue's own copies: the game tables, the live-op
// definitions and the mailbox are shared and never written here. Main thread only.
class PopupManager final : public BaseComponent {
public:
    // Seconds of device time from one gathering before the next one may run.
    static constexpr std::int64_t k_offersInterval = 43'201;
    // An offer stays active a whole day past the moment its `dateEnd` names.
    static constexpr std::int64_t k_offerGraceSeconds = 86'400;

    // What the queue's end hands over to (one per engine, set by the app): the deep-link
    // service's ConsumeLastDeepLink. Called only when the queue ran, once it has ended.
    struct QueueEnd {
        std::function<void()> onQueueEnded;
    };
    static QueueEnd& QueueEndOf(engine::Engine& engine);

    // Set up by the scene. The queue: objects each carrying a PopupBase component; the
    // scene lists its own popups, the remote ones are inserted when the queue starts.
    // The mail screen is no entry: it answers only when the player closes the mailbox,
    // which would hold the queue and the deep link behind it.
    std::vector<engine::Ref<engine::GameObject>> m_popupsToHandle;
    std::shared_ptr<economy::ProtoPopupResources> m_protoPopupResources;
    engine::Ref<engine::GameObject> m_protoPopupParent;  // lies on a canvas
    engine::Ref<economy::LiveOpsManager> m_liveops;      // may be none: no announcement
    engine::Ref<economy::Mailbox> m_mails;               // may be none: mails claim nothing

    // Device-clock Unix seconds of the last gathering in this process; none before the
    // first, so the first start always gathers whatever the clock says.
    inline static std::optional<std::int64_t> lastOffersTs;

    // Copies of the tables' popup records that are active at the server's time now, in
    // table order: their `popup` present and now between `dateStart` and `dateEnd` plus
    // a day, both included. A date without a zone is the device's; a record whose dates
    // do not read is logged and left out.
    std::vector<economy::ProtopopupItem> GetActiveOffers() const;

    // A popup for `_offer` from the template its `type` names, under m_protoPopupParent.
    // With `init` it keeps the record and joins the queue at `_offer.order`; without, it
    // shows at once with no actions (the lobby's offer icons). Null, logged, when there
    // is no template for it.
    engine::GameObject* InstantiateProtoPopup(const economy::ProtopopupItem& _offer, bool init);
    // Inserts before the 0-based position `pIndex`; a position past the end appends, a
    // negative one inserts first.
    void AddPopupAtIndex(engine::GameObject& pGo, int pIndex);
    // Init on the popup of every queued object, in queue order.
    void StartPopups();
    // The routine that shows the queue, for the component to run.
    engine::Routine HandleStartupPopups();
    // Runs the queue as it stands: no gathering, no 12-hour check.
    void Init();

protected:
    void Start() override;

private:
    struct OfferScan {
        std::vector<economy::ProtopopupItem> active;
        // The first record whose dates do not read, with the reason.
        std::optional<std::string> fault;
    };
    // Every record is read; with `stopAtFault` the scan ends at the first bad one.
    OfferScan ScanOffers(bool stopAtFault) const;
    void PreparePopups();
    // Prepares the candidates; false (logged) when the tables' dates stop it.
    bool GatherCandidates(std::vector<economy::ProtopopupItem>& candidates) const;
};

}  // namespace shell
