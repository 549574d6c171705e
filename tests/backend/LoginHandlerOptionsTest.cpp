/*
 * Checks that changing an option in the login handler updates the in-memory record and the saved
 * one together, and that a failed save leaves the new choice in memory and the old one in the
 * store. Both tests walk the same table: a row's expected edits a copy of the record, its change
 * calls the handler, and the outcome is compared with Record and with a fresh Load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/LoginDataStore.h"
#include "backend/LoginHandler.h"
#include "logging/Logger.h"
#include "platform/ScopedTempFolder.h"
#include "platform/testing/MemoryCredentialStore.h"

namespace backend {
namespace {

// The handler on a record file of the test's own, holding a saved guest.
class LoginHandlerOptionsTest : public testing::Test {
protected:
    LoginHandlerOptionsTest() {
        Handler().Reset();
        Handler().SetRecordStore(&m_store);
        Handler().CheckSaveFile();
        Record().LoggedType = LoggedType::AsGuest;
        Record().Email = "guest-7@guest.invalid";
        Record().RefreshToken = "rt-7";
        EXPECT_TRUE(Handler().Save());
    }
    ~LoginHandlerOptionsTest() override { Handler().Reset(); }

    static LoginHandler& Handler() { return LoginHandler::Instance(); }
    static LoginData& Record() { return *LoginHandler::LoginData(); }

    platform::ScopedTempFolder m_folder;
    platform::MemoryCredentialStore m_credentials;
    // Built from the folder and the credentials, so it has to be declared after both.
    LoginDataStore m_store{m_folder.Path(), m_credentials};
};

struct OptionRow {
    const char* name;
    // The record's member, as the log names it.
    const char* member;
    std::function<void()> change;
    std::function<void(LoginData&)> expected;
};

// The switches negate whatever the record holds, so their rows work from either state; the
// language row sets a fixed value.
std::vector<OptionRow> OptionRows() {
    return {
        {"music", "MusicEnabled", [] { LoginHandler::Instance().ChangeMusicOption(); },
         [](LoginData& record) { record.MusicEnabled = !record.MusicEnabled; }},
        {"sound effects", "SoundFxEnabled", [] { LoginHandler::Instance().ChangeSoundFXOption(); },
         [](LoginData& record) { record.SoundFxEnabled = !record.SoundFxEnabled; }},
        {"language", "SelectedLanguage", [] { LoginHandler::Instance().ChangeLanguage("es"); },
         [](LoginData& record) { record.SelectedLanguage = "es"; }},
    };
}

TEST_F(LoginHandlerOptionsTest, EachOptionChangesTheRecordAndTheFile) {
    for (const OptionRow& row : OptionRows()) {
        SCOPED_TRACE(row.name);
        // Taken anew in each round, since the changes of earlier rows stay in the record.
        LoginData expected = Record();
        row.expected(expected);
        row.change();
        EXPECT_EQ(Record(), expected);
        EXPECT_EQ(m_store.Load(), expected);
    }
    // A switch toggled twice is back where it was, in the file too.
    Handler().ChangeMusicOption();
    // The loop switched music once, so this second switch gives back the starting value, which is
    // on.
    EXPECT_TRUE(Record().MusicEnabled);
    EXPECT_TRUE(m_store.Load().MusicEnabled);
}

TEST_F(LoginHandlerOptionsTest, AFailedSaveIsLoggedAndTheChoiceStaysInMemory) {
    for (const OptionRow& row : OptionRows()) {
        SCOPED_TRACE(row.name);
        const LoginData onDisk = m_store.Load();
        LoginData expected = Record();
        row.expected(expected);
        // The record cannot be saved while credential updates fail. For music, memory goes from on
        // to off while Load still gives on.
        m_credentials.FailUpdates(true);
        logging::ScopedLogCapture log;
        row.change();
        m_credentials.FailUpdates(false);
        EXPECT_EQ(Record(), expected);
        EXPECT_EQ(m_store.Load(), onDisk);
        EXPECT_TRUE(log.Contains("LoginHandler: " + std::string(row.member) +
                                 " changed but the login record could not be saved"))
            << testing::PrintToString(log.Texts());
        // Put back for the next row, which starts from the file.
        Handler().CheckSaveFile();
    }
}

}  // namespace
}  // namespace backend
