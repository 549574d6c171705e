#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "economy/ProtopopupItem.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"
#include "shell/PopupBase.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

namespace economy {

// One remote popup (an offer, the quest announcement or a mail) shown on an instance of
// its template. It renders the record's texts, its chest when it carries loot and the
// main button that the record's action names, and waits for a button. Close and remove
// destroy the popup; the shop-tab and quest buttons only hide it.
//
// The plain look (BuildPlainLook) draws the texts, the chest and the buttons; the
// creatures, the downloaded pictures and the shop's purchase button come with the full
// renderer. Its buttons click when sound effects are on. Main thread only.
class ProtoPopup final : public shell::BaseComponent, public shell::PopupBase {
public:
    using Action = std::function<void()>;

    static constexpr float k_defaultTextSize = 45.f;
    // Seconds the popup stays hidden behind the input blocker before it shows, when it
    // does not wait for its pictures.
    static constexpr float k_appearDelay = 0.25f;
    // Above the lobby, its bars and its overlays; below the loading screen.
    static constexpr int k_sortingOrder = 40;

    // Parts, set when the template is made.
    engine::Ref<engine::GameObject> m_parent;  // the visible popup, hidden until ready
    std::vector<engine::Ref<engine::Label>> m_textTittle;
    engine::Ref<engine::Label> m_subtittleText;
    engine::Ref<engine::Label> m_textBody;
    engine::Ref<engine::GameObject> m_mailClaimLoot;  // the chest group of a record with loot
    engine::Ref<engine::GameObject> m_mailClosedLoot;
    engine::Ref<engine::GameObject> m_mailOpenedLoot;
    engine::Ref<engine::GameObject> m_claimedLootText;
    engine::Ref<engine::Button> m_removeButton;
    engine::Ref<engine::Button> m_backButton;
    engine::Ref<engine::Button> m_bgButton;  // optional: the dark background
    engine::Ref<engine::Button> m_claimButton;
    engine::Ref<engine::Label> m_claimText;

    // The record kept by InitPopup; it wins over the one ShowPopup is given.
    std::optional<ProtopopupItem> protoItem;

    // Keeps the record to show later (the start-up queue's copy).
    void InitPopup(const ProtopopupItem& item);
    // Shows the kept record, or `item` when none is kept, as a mail row not yet viewed.
    // Any action may be empty.
    void ShowPopup(const ProtopopupItem& item, Action onClaim, Action onClose, bool removable, Action onRemove);

    // The queue's way in: the kept record with `onOpen` as the claim action and
    // `onClose` as the close action, not removable.
    void TryShowPopup(std::function<void()> onClose, std::function<void()> onOpen) override;
    void Init() override {}

    // The buttons.
    void OnClaim();
    void OnRemove();
    void OnClose();

    // Builds the plain template on `root`: a canvas of its own (sorting above the lobby)
    // filling its parent, which must lie on a canvas laid out for 1080 x 1920.
    static void BuildPlainLook(engine::GameObject& root);

protected:
    // Hidden with its scene (a menu switch) before it showed, it lets go of the input
    // blocker and starts its appearance again when it is back.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Render(const ProtopopupItem& record, bool viewed, bool removable);
    void ShowClaimed();
    // Runs the close or remove action once and destroys the popup.
    void Finish(const Action& action);
    engine::Routine Appear(bool waitImages);
    void SetBlocking(bool blocking);
    void Hide();

    std::optional<ProtopopupItem> m_shown;
    Action m_onClaim;
    Action m_onClose;
    Action m_onRemove;
    bool m_bodyDownloaded = true;
    bool m_headerDownloaded = true;
    bool m_blocking = false;
    bool m_closed = false;
};

}  // namespace economy
