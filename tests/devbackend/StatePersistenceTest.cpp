/*
 * Tests that the backend's accounts and profiles survive a restart through its state file, and
 * what happens when that file is unusable or not wanted. Each test has a temporary folder of its
 * own and calls StartBackend again to play a restart, which destroys the running backend before
 * the next one reads the same file. The helpers then drive the backend over HTTP as a client
 * would: NewGuest creates an account, LogIn gets its tokens, and FillDefaultProfile uses the token
 * to store a profile.
 */
#include "devbackend/StateFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/ProfileResolverResponse.h"
#include "devbackend/DevBackend.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

namespace fs = std::filesystem;
using platform::HttpRequest;
using platform::HttpResponse;
using Identity = json::OrderedMap<std::string, std::string>;

// What /guest answers; JsonMembers ties the JSON names to the fields for json::Read.
struct Credentials {
    std::string email;
    std::string password;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("email", &Credentials::email), json::Member("password", &Credentials::password)};
    }
};

// What both login routes answer. Each identity is a small ordered map with a provider and an id.
struct LoginAnswer {
    std::string email;
    std::string refreshToken;
    std::string token;
    std::vector<Identity> identities;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("email", &LoginAnswer::email),
                          json::Member("refreshToken", &LoginAnswer::refreshToken),
                          json::Member("token", &LoginAnswer::token),
                          json::Member("identities", &LoginAnswer::identities)};
    }
};

// Binary mode keeps the bytes as they are, since one test compares damaged content exactly.
std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

// Replaces the old content. The stream closes on return, so the bytes are written out before a
// backend is started on them.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// Only the permission bits, without the file type. The struct starts zeroed, so a failed stat is
// reported and gives 0.
unsigned Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777u;
}

// Backends started one after the other on a state file in a folder of the test's own.
class StatePersistenceTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::temp_directory_path() /
                   ("karvo-devstate-" + std::to_string(::getpid()) + "-" + test->name());
        // Process ids are reused, so an earlier run that was cut short may have left a folder with
        // this name.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_stateFile = m_folder / "devbackend-state.json";
    }
    void TearDown() override {
        // The backend stops first, so that it cannot write into a folder that is being removed.
        m_backend.reset();
        fs::remove_all(m_folder);
    }

    // Replaces the running backend (the old one stops first, as a game that quits).
    void StartBackend(fs::path stateFile) {
        // Needed before the assignment below, which would otherwise construct and start the new
        // backend while the old one was still running on the same file.
        m_backend.reset();
        m_backend = std::make_unique<TestBackend>(DevBackendOptions{KARVO_FIXTURES_DIR, 0, std::move(stateFile)});
        // Every restart gets the same fixed times, so real time passing between two backends
        // cannot change a result.
        m_backend->Login().SetClock([] { return std::int64_t{1'700'000'000'000}; });
        m_backend->ProfileCommands().SetClock([] { return *json::DateTime::FromParts(2026, 12, 16, 10, 30, 0); });
    }

    HttpResponse Post(const std::string& path, const platform::HttpFormFields& fields,
                      std::optional<std::string> token = std::nullopt) {
        platform::HttpHeaders headers;
        // Without a token the header is left out, not sent empty.
        if (token) {
            headers.emplace_back("X-Access-Token", *token);
        }
        return Exchange(m_client, HttpRequest::PostForm(m_backend->BaseUrl() + path, fields, std::move(headers)));
    }
    Credentials NewGuest() {
        Credentials credentials;
        const HttpResponse guest = Post("/guest", {{"Firebase-Push-Token", ""}, {"envelope", "{}"}});
        // EXPECT and not ASSERT, here and in the helpers below: gtest's fatal assertions return
        // without a value and do not compile in a function that returns one.
        EXPECT_EQ(guest.status, 200) << guest.errorText;
        EXPECT_TRUE(json::Read(guest.body, credentials)) << guest.body;
        return credentials;
    }
    LoginAnswer LogIn(const std::string& path, const platform::HttpFormFields& fields) {
        const HttpResponse response = Post(path, fields);
        // Expects success, so logins that should be refused go through Post instead.
        EXPECT_EQ(response.status, 200) << path << " " << response.errorText;
        LoginAnswer answer;
        EXPECT_TRUE(json::Read(response.body, answer)) << response.body;
        return answer;
    }
    data::ProfileData FillDefaultProfile(const std::string& token) {
        const std::string queue =
            R"([{"command":"FillDefaultProfile","arguments":"\"\"","hash":"","ClientProfile":null,"evnt":"",)"
            R"("ts":"1797417000","endPoint":"/v1/command"}])";
        const HttpResponse response = Post("/enqueued-command", {{"queue", queue}}, token);
        EXPECT_EQ(response.status, 200) << response.errorText << response.body;
        data::ProfileResolverResponse reply;
        EXPECT_TRUE(json::Read(response.body, reply)) << response.body;
        return reply.profile;
    }
    std::string UserIdOf(const std::string& email) const {
        for (const Account& account : m_backend->Accounts().Accounts()) {
            if (account.email == email) {
                return account.userId;
            }
        }
        // No such account; callers compare against the empty text.
        return {};
    }

    fs::path m_folder;
    fs::path m_stateFile;
    std::unique_ptr<TestBackend> m_backend;
    platform::BeastHttpClient m_client;
};

TEST_F(StatePersistenceTest, AGuestItsIdentityAndItsProfileOutlastARestart) {
    StartBackend(m_stateFile);
    // Starting alone writes nothing; the file appears with the first change.
    EXPECT_FALSE(fs::exists(m_stateFile));
    const Credentials guest = NewGuest();
    const LoginAnswer login = LogIn("/login", {{"email", guest.email}, {"password", guest.password}});
    const std::string address = "kept@example.com";
    ASSERT_EQ(Post("/ask-pin", {{"email", address}}).status, 200);
    // Taken straight from the backend, in place of reading a mail. If no PIN is pending, the empty
    // text makes the connect step fail.
    const std::string pin = m_backend->Accounts().PendingPin(address).value_or("");
    EXPECT_EQ(Post("/connect-email", {{"email", address}, {"pin", pin}}, login.token).body, R"({"result":"OK"})");
    const data::ProfileData profile = FillDefaultProfile(login.token);
    ASSERT_TRUE(profile.Missions.has_value());
    const std::string userId = UserIdOf(guest.email);

    StartBackend(m_stateFile);
    // The restored account still checks the refresh token; knowing the email is not enough.
    EXPECT_EQ(Post("/login-refresh-token", {{"email", guest.email}, {"Refresh-Token", "forged"}}).status, 401);
    const LoginAnswer renewed =
        LogIn("/login-refresh-token", {{"email", guest.email}, {"Refresh-Token", login.refreshToken}});
    // The refresh token stays the same across a renewal, while the address connected before the
    // restart comes back among the identities.
    EXPECT_EQ(renewed.refreshToken, login.refreshToken);
    EXPECT_EQ(renewed.identities, (std::vector<Identity>{{{"provider", "email"}, {"id", address}}}));
    EXPECT_EQ(UserIdOf(guest.email), userId);
    // An account that has a profile keeps it: the answer is the stored one.
    EXPECT_EQ(FillDefaultProfile(renewed.token), profile);
    EXPECT_EQ(m_backend->Profiles().Get(userId), profile);

    // The renewed token was written too, and the password still logs in.
    StartBackend(m_stateFile);
    // This token was issued by the second backend, so it shows that a backend started from a file
    // also saves its own changes.
    EXPECT_TRUE(m_backend->Accounts().ValidToken(renewed.token));
    EXPECT_FALSE(LogIn("/login", {{"email", guest.email}, {"password", guest.password}}).token.empty());
    // A later guest gets a user id of its own, never the restored account's.
    const Credentials second = NewGuest();
    // The next user number has to be restored with the accounts; a count that began again would
    // hand out the first id twice.
    EXPECT_NE(UserIdOf(second.email), userId);
    EXPECT_EQ(m_backend->Accounts().Accounts().size(), 2u);
}

TEST_F(StatePersistenceTest, AnUnusableStateFileGivesAFreshBackendAndIsKeptAside) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The rows fail at different depths: broken JSON, a version that is not accepted, a member
    // that does not fit its type, and accounts that are well formed one by one but share a user
    // id.
    const std::vector<Case> cases{
        {"cut off", R"({"version":1,"nextUser":2,"accounts":[{"userId":"user-1","email":)"},
        {"not json", "\x01\x02 garbage"},
        {"another version", R"({"version":7,"nextUser":1,"accounts":[],"profiles":{}})"},
        {"a member of the wrong type", R"({"version":1,"nextUser":"many","accounts":[],"profiles":{}})"},
        {"two accounts, one user id",
         R"({"version":1,"nextUser":3,"accounts":[{"userId":"user-1","email":"a@x"},)"
         R"({"userId":"user-1","email":"b@x"}],"profiles":{}})"},
    };
    fs::path aside = m_stateFile;
    // Appends to the file name, so the copy lies next to the state file.
    aside += StateFile::k_unreadableSuffix;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // From the second row on, the previous backend is still running here and stops inside
        // StartBackend. The row therefore relies on a stop that does not write the state file.
        WriteBytes(m_stateFile, row.bytes);
        // Starts before the backend, because the message is logged while it starts.
        logging::ScopedLogCapture log;
        StartBackend(m_stateFile);
        const std::vector<std::string> texts = log.Texts();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& text) {
                                    return text.starts_with("devbackend: starting fresh, the state was not loaded");
                                }),
                  1)
            << testing::PrintToString(texts);
        EXPECT_TRUE(m_backend->Accounts().Accounts().empty());
        EXPECT_FALSE(fs::exists(m_stateFile));
        // Also shows that a later row's file replaces the one kept aside before it.
        EXPECT_EQ(ReadBytes(aside), row.bytes);

        // The fresh backend saves over nothing the developer may still want.
        const Credentials guest = NewGuest();
        EXPECT_EQ(ReadBytes(aside), row.bytes);
        StartBackend(m_stateFile);
        // The guest was saved in a new state file, which the next start could load.
        EXPECT_NE(UserIdOf(guest.email), "");
    }
}

TEST_F(StatePersistenceTest, TheStateFileIsOwnerOnlyAndNoTemporaryFileStays) {
    // The "data" folder does not exist yet, so the backend has to create it.
    const fs::path nested = m_folder / "data" / "devbackend-state.json";
    // With no mask, the modes checked below must come from the backend itself and not from the
    // user's settings. The mask belongs to the whole process, so it is put back after the last
    // write.
    const mode_t previousMask = ::umask(0);
    StartBackend(nested);
    const Credentials guest = NewGuest();
    LogIn("/login", {{"email", guest.email}, {"password", guest.password}});
    ::umask(previousMask);

    EXPECT_EQ(Mode(nested), 0600u);
    EXPECT_EQ(Mode(nested.parent_path()), 0700u);
    // Listing order is not a concern: each level has one entry and a folder comes before its
    // content. A leftover temporary file would be a third name.
    EXPECT_EQ(FolderEntries(m_folder), (std::vector<std::string>{"data", "data/devbackend-state.json"}));
}

TEST_F(StatePersistenceTest, WithoutAStateFileNothingIsWritten) {
    const fs::path previous = fs::current_path();
    // A file written under a relative path would land in this empty folder and be found below.
    fs::current_path(m_folder);
    logging::ScopedLogCapture log;
    // An empty path means that no state file is kept.
    StartBackend({});
    const Credentials guest = NewGuest();
    const LoginAnswer login = LogIn("/login", {{"email", guest.email}, {"password", guest.password}});
    FillDefaultProfile(login.token);
    // Stopped before the checks and while the folder is still current, so that a write at shutdown
    // would be seen too.
    m_backend.reset();
    fs::current_path(previous);

    EXPECT_TRUE(FolderEntries(m_folder).empty());
    for (const std::string& text : log.Texts()) {
        EXPECT_EQ(text.find("state"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace devbackend
