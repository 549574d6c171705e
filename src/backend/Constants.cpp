/*
 * Holds the service addresses of the run and fills them from the gateway's JSON answer. SetBackend
 * parses the answer, checks the four required addresses and stores them together, then treats the
 * friends address as optional. IsValidVersion is a separate check of a version answer and touches
 * no address, while Clear unsets them all.
 */
#include "backend/Constants.h"

#include "backend/ServiceAddress.h"
#include "json/Json.h"
#include "logging/Logger.h"

namespace backend {
namespace {

void LogError(const std::string& text) { logging::Logger::Instance().Error("Constants: " + text); }

// The text of a member, absent when the member is missing, null or not a text.
std::optional<std::string> TextMember(const json::Value& answer, std::string_view key) {
    const json::Value* member = answer.Find(key);
    if (member == nullptr || !member->IsString()) {
        return std::nullopt;
    }
    return member->Text();
}

// One row of SetBackend's table: the JSON key, the kind of address accepted under it and the
// member it fills.
struct RequiredAddress {
    std::string_view key;
    AddressKind kind;
    std::optional<std::string>* target;
};

}  // namespace

bool Constants::SetBackend(std::string_view answer, bool allowLoopbackHttp) {
    json::Value tree;
    const json::Result read = json::Read(answer, tree);
    // Valid JSON that is not an object, such as a list, is refused too; only a parse failure adds
    // the reader's message.
    if (!read || !tree.IsObject()) {
        LogError("the gateway answer is no JSON object" + (read ? std::string() : ": " + read.Message()));
        return false;
    }

    const RequiredAddress required[] = {
        {"login", AddressKind::Http, &m_loginURL},
        {"props", AddressKind::Http, &m_propsURL},
        {"aeon", AddressKind::Http, &m_matchmakingURL},
        {"pvp", AddressKind::WebSocket, &m_PVPwsURL},
    };
    // Every address is checked before any is stored: a refused answer leaves
    // the addresses of the run as they were.
    std::optional<std::string> accepted[std::size(required)];
    for (std::size_t i = 0; i < std::size(required); ++i) {
        const RequiredAddress& address = required[i];
        std::optional<std::string> url = TextMember(tree, address.key);
        if (!url) {
            LogError("the gateway answer has no \"" + std::string(address.key) + "\" address");
            return false;
        }
        if (!ServiceAddress::IsAcceptable(*url, address.kind, allowLoopbackHttp)) {
            LogError("the gateway's \"" + std::string(address.key) + "\" address is not secure: " + *url);
            return false;
        }
        accepted[i] = std::move(url);
    }
    // Reached only when all four passed. With a good "login" but no "pvp", the loop above has
    // returned and m_loginURL is unchanged.
    for (std::size_t i = 0; i < std::size(required); ++i) {
        *required[i].target = std::move(accepted[i]);
    }

    // A missing or refused friends address is logged but does not fail the call; m_FriendsURL is
    // then not written.
    std::optional<std::string> friends = TextMember(tree, "friends");
    if (!friends) {
        LogError("the gateway answer has no \"friends\" address");
        logging::Logger::Instance().Error("m_FriendsURL has no backend url");
    } else if (!ServiceAddress::IsAcceptable(*friends, AddressKind::Http, allowLoopbackHttp)) {
        LogError("the gateway's \"friends\" address is not secure: " + *friends);
        logging::Logger::Instance().Error("m_FriendsURL has no backend url");
    } else {
        m_FriendsURL = std::move(friends);
    }
    return true;
}

#if KARVO_DEVTOOLS
// Sets fixed loopback addresses, one port per service, without going through ServiceAddress.
void Constants::SetBackendLocal() {
    m_loginURL = "http://127.0.0.1:4900";
    m_propsURL = "http://127.0.0.1:4800";
    m_matchmakingURL = "http://127.0.0.1:5300";
    m_FriendsURL = "http://127.0.0.1:5800";
    m_PVPwsURL = "ws://127.0.0.1:5200/ws";
}
#endif

// Compares the exact text, so "0.0.10" or "0.0.1 " is refused. A missing or non-text version also
// gives false, but without a log line.
bool Constants::IsValidVersion(std::string_view text) {
    json::Value tree;
    const json::Result read = json::Read(text, tree);
    if (!read || !tree.IsObject()) {
        logging::Logger::Instance().Error("Cannot read backend version " +
                                          (read ? std::string("(no JSON object)") : read.Message()));
        return false;
    }
    const json::Value* version = tree.Find("version");
    return version != nullptr && version->IsString() && version->Text() == "0.0.1";
}

// Leaves the five addresses absent rather than empty, so readers can tell that none is set.
void Constants::Clear() {
    m_loginURL.reset();
    m_propsURL.reset();
    m_matchmakingURL.reset();
    m_PVPwsURL.reset();
    m_FriendsURL.reset();
}

}  // namespace backend
