/*
 * Parses the mailbox answer in two stages: the outer list into texts, then each text as a JSON
 * record of its own. LoadMails works on local lists and moves them into the members at the end, so
 * a refused answer leaves the earlier mails in place.
 */
#include "economy/MailData.h"

#include "json/Json.h"
#include "logging/Console.h"

namespace economy {

MailData& MailData::Instance() {
    static MailData instance;
    return instance;
}

json::Result MailData::LoadMails(std::string_view mailsString) {
    json::Value answer;
    if (auto result = json::Read(mailsString, answer); !result)
        return json::Result::Error("mail list refused: " + result.Message());
    // A bare null would read as an empty list and make every mail disappear.
    if (!answer.IsArray()) return json::Result::Error("mail list refused: the answer is not a JSON list");
    std::vector<std::string> texts;
    if (auto result = json::Read(answer, texts); !result)
        return json::Result::Error("mail list refused: " + result.Message());

    std::vector<ProtopopupItem> mails;
    mails.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        json::Value mailValue;
        ProtopopupItem mail;
        json::Result result = json::Read(texts[i], mailValue);
        // `result` carries the first failure past the later steps, so the log names the cause that
        // came first.
        if (result && !mailValue.IsObject()) result = json::Result::Error("not a JSON object");
        if (result) result = json::Read(mailValue, mail);
        if (!result) {
            logging::Console::WriteLine("Mail " + std::to_string(i) + " skipped: " + result.Message());
            continue;
        }
        mails.push_back(std::move(mail));
    }
    // The lists can differ in length: with three texts and a bad second one, record 1 comes from
    // text 2, so their indices must not be mixed.
    m_allMailString = std::move(texts);
    m_allMailsData = std::move(mails);
    return json::Result::Ok();
}

void MailData::Reset() {
    m_allMailString.clear();
    m_allMailsData.clear();
}

} // namespace economy
