/*
 * Checks how Constants::SetBackend turns a gateway answer into stored service addresses, and which
 * addresses ServiceAddress lets through. The helpers build an answer from an Addresses value and
 * read the stored state back into another, so one comparison covers all five addresses at once.
 * Constants holds static state that outlives a test, which is why the tests that store addresses
 * clear it before and after.
 */
#include "backend/Constants.h"

#include <gtest/gtest.h>

#include "backend/ServiceAddress.h"
#include "logging/Logger.h"

namespace backend {
namespace {

// A missing address is nullopt, not an empty text. The constants below and Stored() fill the
// members by position, so their order must not change on its own.
struct Addresses {
    std::optional<std::string> login, props, aeon, pvp, friends;

    // Copies the stored addresses at this moment. The answer's "aeon" address is the one read back
    // through MatchmakingURL.
    static Addresses Stored() {
        return {Constants::LoginURL(), Constants::PropsURL(), Constants::MatchmakingURL(), Constants::PVPwsURL(),
                Constants::FriendsURL()};
    }
    bool operator==(const Addresses&) const = default;
};

// Lets a failed comparison print the addresses, with "(absent)" keeping a missing one apart from
// an empty one.
std::ostream& operator<<(std::ostream& out, const Addresses& a) {
    const auto show = [](const std::optional<std::string>& text) { return text ? *text : std::string("(absent)"); };
    return out << show(a.login) << " " << show(a.props) << " " << show(a.aeon) << " " << show(a.pvp) << " "
               << show(a.friends);
}

// The two sets differ in every member, so a mix of old and new addresses cannot pass for either.
const Addresses k_old{"https://login.old", "https://props.old", "https://mm.old", "wss://pvp.old",
                      "https://friends.old"};
const Addresses k_new{"https://login.new", "https://props.new", "https://mm.new", "wss://pvp.new",
                      "https://friends.new"};

// Writes the addresses as a JSON object and leaves an absent one out entirely. The extra text goes
// in unchanged before the closing brace, so it has to bring its own leading comma.
std::string Answer(const Addresses& a, const std::string& extra = {}) {
    std::string text = "{";
    const auto add = [&](const char* key, const std::optional<std::string>& value) {
        if (value) {
            // The text is just "{" with size 1 until the first member is written, so that member
            // gets no comma even when login is absent.
            text += (text.size() > 1 ? "," : "") + std::string("\"") + key + "\":\"" + *value + "\"";
        }
    };
    add("login", a.login);
    add("props", a.props);
    add("aeon", a.aeon);
    add("pvp", a.pvp);
    add("friends", a.friends);
    return text + extra + "}";
}

// Works on its own copy and returns it, so calls can be nested and the shared constants stay as
// they are.
Addresses With(Addresses a, std::optional<std::string> Addresses::*member, std::optional<std::string> value) {
    a.*member = std::move(value);
    return a;
}

// Every answer lands on the addresses of an earlier start; a refused one leaves all of them.
TEST(Constants, SetBackendTakesAllRequiredAddressesOrNoneAndDropsABadFriends) {
    using A = Addresses;
    const std::string loopbackLogin = "http://127.0.0.1:4900";
    const std::string loopbackPvp = "ws://127.0.0.1:5200/ws";
    // Only login and pvp are loopback; the other three stay secure, so the setting alone decides
    // whether this answer is accepted.
    const A loopback = With(With(k_new, &A::login, loopbackLogin), &A::pvp, loopbackPvp);
    struct Row {
        const char* name;
        std::string answer;
        bool allowLoopbackHttp;
        bool accepted;
        Addresses after;
        const char* logged;  // one of the lines logged, or null
    };
    const Row rows[] = {
        {"complete, extra members of any kind", Answer(k_new, R"(,"cdn":"https://cdn.new","version":3,"x":{})"), false,
         true, k_new, nullptr},
        {"no friends", Answer(With(k_new, &A::friends, std::nullopt)), false, true, With(k_new, &A::friends, k_old.friends),
         "m_FriendsURL has no backend url"},
        {"insecure friends", Answer(With(k_new, &A::friends, "http://friends.new")), false, true,
         With(k_new, &A::friends, k_old.friends), "Constants: the gateway's \"friends\" address is not secure: http://friends.new"},
        {"no pvp leaves every address as it was", Answer(With(k_new, &A::pvp, std::nullopt)), false, false, k_old,
         "Constants: the gateway answer has no \"pvp\" address"},
        {"insecure login", Answer(With(k_new, &A::login, "http://login.new")), false, false, k_old,
         "Constants: the gateway's \"login\" address is not secure: http://login.new"},
        {"insecure aeon", Answer(With(k_new, &A::aeon, "http://mm.new")), false, false, k_old, nullptr},
        {"pvp not a secure WebSocket", Answer(With(k_new, &A::pvp, "ws://pvp.new")), false, false, k_old, nullptr},
        {"pvp over https is no WebSocket", Answer(With(k_new, &A::pvp, "https://pvp.new")), false, false, k_old,
         nullptr},
        {"login not a text", R"({"login":5,"props":"https://props.new"})", false, false, k_old,
         "Constants: the gateway answer has no \"login\" address"},
        {"loopback allowed", Answer(loopback), true, true, loopback, nullptr},
        {"loopback not allowed", Answer(loopback), false, false, k_old, nullptr},
        {"user information before a loopback host", Answer(With(k_new, &A::login, "http://127.0.0.1@login.evil")), true,
         false, k_old, nullptr},
        {"not JSON", "<html>", false, false, k_old, nullptr},
        {"a JSON array", "[]", false, false, k_old, "Constants: the gateway answer is no JSON object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Constants::Clear();
        // Stores the earlier start's addresses. This comes before the log capture so that its own
        // lines do not count in the checks below.
        ASSERT_TRUE(Constants::SetBackend(Answer(k_old)));
        logging::ScopedLogCapture log;
        EXPECT_EQ(Constants::SetBackend(row.answer, row.allowLoopbackHttp), row.accepted);
        EXPECT_EQ(Addresses::Stored(), row.after);
        if (row.logged != nullptr) {
            EXPECT_TRUE(log.Contains(row.logged));
        }
        // Silence is expected only when everything was taken. The "no friends" row is accepted but
        // ends with the old friends address, so it must log something.
        EXPECT_EQ(log.Entries().empty(), row.accepted && row.after.friends == k_new.friends);
    }
    Constants::Clear();
}

TEST(ServiceAddress, OnlyTheLoopbackHostItselfIsLoopback) {
    const std::pair<const char*, bool> rows[] = {
        {"http://127.0.0.1:4900", true},
        {"http://localhost", true},
        {"HTTP://LocalHost:80/path?q", true},
        {"http://127.10.20.30/x", true},
        {"http://[::1]:9000/", true},
        {"http://127.0.0.1.nip.example", false},
        {"http://127.0.0.1@example.com", false},
        {"http://user@127.0.0.1", false},
        {"http://128.0.0.1", false},
        {"http://127.0.0.256", false},
        {"http://127.0.0", false},
        {"http://localhost:http", false},
        {"http://[::2]", false},
        {"http://", false},
        {"127.0.0.1:80", false},
    };
    for (const auto& [url, loopback] : rows) {
        EXPECT_EQ(ServiceAddress::IsLoopback(url), loopback) << url;
    }
    // The scheme has to fit the kind and is compared without regard to case. The loopback setting
    // replaces neither a missing host nor a WebSocket scheme.
    EXPECT_TRUE(ServiceAddress::IsAcceptable("https://login.example", AddressKind::Http, false));
    EXPECT_TRUE(ServiceAddress::IsAcceptable("WSS://pvp.example/ws", AddressKind::WebSocket, false));
    EXPECT_FALSE(ServiceAddress::IsAcceptable("https://", AddressKind::Http, true));
    EXPECT_FALSE(ServiceAddress::IsAcceptable("http://localhost:1", AddressKind::WebSocket, true));
}

TEST(Constants, IsValidVersionWantsVersion001) {
    logging::ScopedLogCapture log;
    EXPECT_TRUE(Constants::IsValidVersion(R"({"version":"0.0.1","other":1})"));
    EXPECT_FALSE(Constants::IsValidVersion(R"({"version":"0.0.2"})"));
    EXPECT_FALSE(Constants::IsValidVersion(R"({"other":"0.0.1"})"));
    // A readable answer with another version, or with none, is a quiet no; only text that cannot
    // be parsed is logged.
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_FALSE(Constants::IsValidVersion("not json"));
    // Has to be an ASSERT, because the next line reads the first entry.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Texts()[0].starts_with("Cannot read backend version")) << log.Texts()[0];
}

#if KARVO_DEVTOOLS
TEST(Constants, SetBackendLocalPointsAtTheLoopbackDevelopmentServices) {
    Constants::Clear();
    Constants::SetBackendLocal();
    // Each service has its own port, so two swapped addresses would show here.
    EXPECT_EQ(Addresses::Stored(), (Addresses{"http://127.0.0.1:4900", "http://127.0.0.1:4800", "http://127.0.0.1:5300",
                                              "ws://127.0.0.1:5200/ws", "http://127.0.0.1:5800"}));
    Constants::Clear();
}
#endif

}  // namespace
}  // namespace backend
