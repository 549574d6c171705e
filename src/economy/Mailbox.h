#pragma once

#include <memory>

#include "economy/ProtopopupItem.h"
#include "shell/BaseComponent.h"

namespace economy {

// What the lobby's start-up queue asks of the mailbox for a mail it shows as a popup:
// make the mail current and claim it ("ClaimMailLoot"), then, when the player opens
// the popup's chest, present the loot that claim granted. The mail screen implements
// it; the queue finds it on the object it was given.
class Mailbox {
public:
    virtual ~Mailbox() = default;

    // `mail` is the queue's own copy of the record; the screen wraps it in its row.
    virtual void OnVersionMailClick(const ProtopopupItem& mail) = 0;
    virtual void OnLootClick() = 0;

protected:
    Mailbox() = default;
    Mailbox(const Mailbox&) = default;
    Mailbox& operator=(const Mailbox&) = default;
};

// Stands where the mail screen will be: claims nothing and presents nothing, and says
// so on the console, so a queued mail still shows and closes.
class MailboxStandIn final : public shell::BaseComponent, public Mailbox {
public:
    void OnVersionMailClick(const ProtopopupItem& mail) override;
    void OnLootClick() override;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<MailboxStandIn>(*this); }
};

}  // namespace economy
