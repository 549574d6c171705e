/*
 * Answers both mailbox calls with a console line and changes nothing; a mail without an id is
 * logged as "(no id)".
 */
#include "economy/Mailbox.h"

#include <string>

#include "logging/Console.h"

namespace economy {

void MailboxStandIn::OnVersionMailClick(const ProtopopupItem& mail) {
    logging::Console::WriteLine("[Mailbox] mail " + mail.id.value_or("(no id)") + " is not claimed: no mailbox yet");
}

void MailboxStandIn::OnLootClick() { logging::Console::WriteLine("[Mailbox] no loot to present: no mailbox yet"); }

}  // namespace economy
