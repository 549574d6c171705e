#pragma once

#include "economy/ProtopopupItem.h"
#include "json/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace economy {

// The mail list of the run: the mailbox answer (GET "/community"), a JSON list of
// texts, each the JSON of one mail record. The start-up fetches it once before the world
// map opens; the mailbox fetches it again whenever it builds its list. Main thread only.
class MailData {
public:
    static MailData& Instance();

    // Replaces the texts and the records. An answer that is not a JSON list of texts is
    // refused with a message naming the fault and changes nothing. A text that is not a
    // mail record is logged and left out of the records; the others are kept, so one bad
    // mail does not hide the rest.
    json::Result LoadMails(std::string_view mailsString);

    // Every text of the last answer, in answer order.
    const std::vector<std::string>& AllMailStrings() const { return m_allMailString; }
    // The records read from them, in answer order.
    const std::vector<ProtopopupItem>& AllMailsData() const { return m_allMailsData; }

    // Back to the state before the first load (tests).
    void Reset();

private:
    MailData() = default;

    std::vector<std::string> m_allMailString;
    std::vector<ProtopopupItem> m_allMailsData;
};

} // namespace economy
