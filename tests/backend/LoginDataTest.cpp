/*
 * Tests the saved login record at two levels. LoginDataFormat turns a record into bytes and back,
 * leaves the three secrets out when writing, and reports through secretsInClear when an older file
 * still holds them. LoginDataStore builds on it: it keeps the secrets in a credential store and
 * the rest in a file, and Load joins the two again. The legacy fixture and LegacyGuest() describe
 * the same record, so a change to one needs the same change to the other.
 */
#include "backend/LoginData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "backend/LoginDataFormat.h"
#include "backend/LoginDataStore.h"
#include "logging/Logger.h"
#include "files/AtomicFile.h"
#include "platform/ScopedTempFolder.h"
#include "platform/testing/MemoryCredentialStore.h"

namespace backend {
namespace {

// Reads a hand-built byte fixture: hex digits in pairs, "quoted" ASCII runs
// copied as they are, and comments from # to the end of the line.
std::string HexFixture(const std::string& name) {
    std::ifstream file(std::string(KARVO_FIXTURES_DIR) + "/logindata/" + name);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    // A fixture that cannot be opened also ends up here, as an empty text.
    EXPECT_FALSE(source.empty()) << name;
    std::string bytes;
    // Holds the first digit of a pair until the second arrives; -1 means that no digit is waiting.
    int pending = -1;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '#') {
            // Lands on the line break, which the loop then steps over.
            i = source.find('\n', i);
            // Needed when a comment ends the file: incrementing npos wraps to 0 and the loop would
            // read the fixture from the start again.
            if (i == std::string::npos) {
                break;
            }
        } else if (c == '"') {
            // Text in quotes is copied whole, so a # or a hex digit in it is not interpreted.
            // Moving to the closing quote keeps it from being taken for an opening one.
            const std::size_t close = source.find('"', i + 1);
            bytes += source.substr(i + 1, close - i - 1);
            // Characters that are no hex digit, such as spaces, match no branch and are skipped.
            i = close;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            const int digit = std::stoi(std::string(1, c), nullptr, 16);
            if (pending < 0) {
                pending = digit;
            } else {
                // The digits of "2f", for example, give 2 * 16 + 15 = 47.
                bytes += static_cast<char>(pending * 16 + digit);
                pending = -1;
            }
        }
    }
    EXPECT_EQ(pending, -1) << name << ": odd number of hex digits";
    return bytes;
}

// Takes ints because a value such as 0xff does not fit a signed char in a braced list without a
// cast.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Insists on exactly one match, so that the damage lands where a test means it to. Without a match
// the bytes come back unchanged, since replace would throw for npos.
std::string ReplacedOnce(std::string bytes, const std::string& from, const std::string& to) {
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find(from, at + 1), std::string::npos) << "ambiguous replacement";
    return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
}

// GuestEmail and Email are equal on purpose: the format writes a repeated text once and then
// refers to it. Music and sound differ, so swapping the two would be noticed.
LoginData LegacyGuest() {
    LoginData record;
    record.LoggedType = LoggedType::AsGuest;
    record.GuestPassword = "pw-123";
    record.GuestEmail = "guest-42@guest.invalid";
    record.RefreshToken = "rt-abc";
    record.Token = "at-xyz";
    record.Email = "guest-42@guest.invalid";
    record.Role = "user";
    record.MusicEnabled = true;
    record.SoundFxEnabled = false;
    record.SelectedLanguage = "es";
    record.ScheduledNotifications = ScheduledNotificationMap{{7, {1007, "EggReady", 1'700'000'000}},
                                                             {9, {1009, "LivesFull", 1'700'003'600}}};
    return record;
}

// What remains of a record once it is written to the file. The e-mail addresses stay, since they
// are not among the secrets.
LoginData WithoutSecrets(LoginData record) {
    record.GuestPassword.reset();
    record.RefreshToken.reset();
    record.Token.reset();
    return record;
}

// The secret values of LegacyGuest(), searched for wherever they must not appear.
const char* const k_secretTexts[] = {"pw-123", "rt-abc", "at-xyz"};

// ----- the file format ----------------------------------------------------------------

TEST(LoginDataFormat, RoundTripsEveryMemberButTheSecrets) {
    LoginData full = LegacyGuest();
    full.LoggedType = LoggedType::WithFB;
    // Now differs from GuestEmail, so both texts are written in full.
    full.Email = "other@player.invalid";
    // Edge values for a notification: a negative key, an empty text and a negative time.
    full.ScheduledNotifications->insert_or_assign(-1, {0, "", -5});
    LoginData emptyMap;
    // A map that is present but empty has to come back as such and not as an absent one.
    emptyMap.ScheduledNotifications.emplace();
    LoginData unicode;
    // 300 letters and the two bytes of é make 302 bytes, more than the 127 that a single length
    // byte can express.
    unicode.Email = std::string(300, 'x') + "é";  // a two-byte length
    unicode.LoggedType = LoggedType::WithPIN;

    for (const LoginData& record : {LoginData{}, full, emptyMap, unicode}) {
        const std::string bytes = LoginDataFormat::Encode(record);
        const LoginDataDecodeResult decoded = LoginDataFormat::Decode(bytes);
        ASSERT_TRUE(decoded.record) << decoded.error;
        // Compared without the secrets, since Encode drops them even from a record that has them.
        EXPECT_EQ(*decoded.record, WithoutSecrets(record));
        EXPECT_FALSE(decoded.secretsInClear);
        for (const char* secret : k_secretTexts) {
            EXPECT_EQ(bytes.find(secret), std::string::npos);
        }
    }
}

TEST(LoginDataFormat, ReadsALegacyFileWithATextReferenceAndTwoNotifications) {
    const LoginDataDecodeResult decoded = LoginDataFormat::Decode(HexFixture("legacy-guest.hex"));
    ASSERT_TRUE(decoded.record) << decoded.error;
    EXPECT_EQ(*decoded.record, LegacyGuest());
    EXPECT_TRUE(decoded.secretsInClear);
    // Written back, the shared e-mail is again one text object and a reference.
    const std::string rewritten = LoginDataFormat::Encode(*decoded.record);
    const std::string email = "guest-42@guest.invalid";
    // The first and the last position are the same only if the address occurs once.
    EXPECT_EQ(rewritten.find(email), rewritten.rfind(email));
}

TEST(LoginDataFormat, ReadsAMapThatNeverHeldAnEntry) {
    const LoginDataDecodeResult decoded = LoginDataFormat::Decode(HexFixture("empty-map.hex"));
    ASSERT_TRUE(decoded.record) << decoded.error;
    LoginData expected;
    expected.LoggedType = LoggedType::WithPIN;
    expected.Email = "pin@player.invalid";
    expected.MusicEnabled = false;
    // The map exists without entries, which is a different value from no map at all.
    expected.ScheduledNotifications.emplace();
    EXPECT_EQ(*decoded.record, expected);
    EXPECT_FALSE(decoded.secretsInClear);
}

TEST(LoginDataFormat, EveryTruncationFailsCleanly) {
    const std::string bytes = HexFixture("legacy-guest.hex");
    // Covers every shorter length from 0 on and stops before the full size, which would decode.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const LoginDataDecodeResult decoded = LoginDataFormat::Decode(std::string_view(bytes).substr(0, length));
        EXPECT_FALSE(decoded.record) << "prefix of " << length << " bytes";
        EXPECT_FALSE(decoded.error.empty());
    }
}

TEST(LoginDataFormat, RefusesCorruptedStreams) {
    const std::string legacy = HexFixture("legacy-guest.hex");
    // Pieces of the legacy fixture that the rows below replace. They take in neighbouring bytes so
    // that each occurs only once, which ReplacedOnce checks; a changed fixture may need longer
    // pieces.
    const std::string emailReference = Bytes({0x09, 0x05, 0, 0, 0});
    const std::string secondPair = Bytes({0x01, 0xf0, 0xff, 0xff, 0xff, 0xf3, 0xff, 0xff, 0xff});
    const std::string roleText = Bytes({0x06, 0x08, 0, 0, 0, 0x04}) + "user";
    const std::string musicAndSound = Bytes({0x01, 0x00, 0x06, 0x09});
    const std::string loggedTypeValue = Bytes({0x08, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x06});
    const std::string mapReference = Bytes({0x09, 0x0a, 0, 0, 0});
    const std::string secondKey = Bytes({0x09, 0, 0, 0, 0x01, 0xef});
    struct Row {
        const char* name;
        std::string bytes;
        const char* errorPart;
    };
    // Each row damages a single thing and names a part of the error it must cause, so a stream
    // refused for another reason fails the test. The row with the unreferenced object removes the
    // last byte, inserts the object and puts an end byte back, so the stream still ends properly.
    const Row rows[] = {
        {"reference to a text never written", ReplacedOnce(legacy, emailReference, Bytes({0x09, 0x63, 0, 0, 0})),
         "was not written before"},
        {"class with id of an unknown class",
         ReplacedOnce(legacy, secondPair, Bytes({0x01, 0xf0, 0xff, 0xff, 0xff, 0x63, 0, 0, 0})), "unknown class"},
        {"object id used twice", ReplacedOnce(legacy, roleText, Bytes({0x06, 0x04, 0, 0, 0, 0x04}) + "user"),
         "used twice"},
        {"text longer than the file", ReplacedOnce(legacy, roleText, Bytes({0x06, 0x08, 0, 0, 0, 0xff, 0xff, 0x7f}) + "user"),
         "does not fit"},
        {"boolean other than 0 or 1", ReplacedOnce(legacy, musicAndSound, Bytes({0x01, 0x02, 0x06, 0x09})), "boolean"},
        {"unknown LoggedType", ReplacedOnce(legacy, loggedTypeValue, Bytes({0x08, 0x02, 0, 0, 0, 7, 0, 0, 0, 0x06})),
         "unknown LoggedType"},
        {"map reference to a missing object", ReplacedOnce(legacy, mapReference, Bytes({0x09, 0x63, 0, 0, 0})),
         "not there"},
        {"the same notification twice", ReplacedOnce(legacy, secondKey, Bytes({0x07, 0, 0, 0, 0x01, 0xef})),
         "appears twice"},
        {"bytes after the end", legacy + Bytes({0x0b}), "after the end"},
        {"object nothing refers to", legacy.substr(0, legacy.size() - 1) + Bytes({0x04, 0x20, 0, 0, 0, 0x01}) + "C" +
                                         Bytes({0, 0, 0, 0, 0x0b}),
         "do not match"},
        {"not a record stream", "PK\x03\x04", "not a record stream"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LoginDataDecodeResult decoded = LoginDataFormat::Decode(row.bytes);
        EXPECT_FALSE(decoded.record);
        EXPECT_NE(decoded.error.find(row.errorPart), std::string::npos) << decoded.error;
    }
    // Any single byte overwritten decodes to a record or fails; it never crashes.
    for (std::size_t at = 0; at < legacy.size(); ++at) {
        std::string flipped = legacy;
        // Inverts all eight bits, so the byte is certain to change.
        flipped[at] = static_cast<char>(~flipped[at]);
        const LoginDataDecodeResult decoded = LoginDataFormat::Decode(flipped);
        // Some changed bytes still give a valid record. What must hold is that there is either a
        // record or an error text, never both and never neither.
        EXPECT_EQ(decoded.record.has_value(), decoded.error.empty());
    }
}

// A length-prefixed name of the stream (member or class name, up to 127 bytes) renamed at
// its `occurrence`-th appearance, counted from 0.
std::string Renamed(std::string bytes, const std::string& name, const std::string& renamed, int occurrence = 0) {
    // The length byte is part of the search, so "Email" is not found inside "GuestEmail", where a
    // letter stands before it.
    const std::string from = static_cast<char>(name.size()) + name;
    std::size_t at = bytes.find(from);
    for (int i = 0; i < occurrence && at != std::string::npos; ++i) at = bytes.find(from, at + 1);
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos) return bytes;
    // The length is rewritten together with the name, so the stream stays readable and only the
    // name is wrong.
    return bytes.replace(at, from.size(), static_cast<char>(renamed.size()) + renamed);
}

// Member and class names longer than 32 characters are named by their length in an error,
// never repeated; up to 32 they are.
TEST(LoginDataFormat, LongMemberAndClassNamesAreNamedByTheirLengthInErrors) {
    const std::string legacy = HexFixture("legacy-guest.hex");
    // With 40 characters it is above the limit of 32.
    const std::string longName(40, 'n');
    struct Row {
        const char* name;
        std::string bytes;
        std::string error;
    };
    // The first row gives two members the same long name to provoke the duplicate. Occurrence 2
    // picks the third appearance of "LoggedType". The last two rows use short names, which the
    // error does repeat.
    const Row rows[] = {
        {"MemberNamedTwice", Renamed(Renamed(legacy, "GuestEmail", longName), "Email", longName),
         "member with a name of 40 characters appears twice"},
        {"UnknownMemberThatCannotBeSkipped", Renamed(legacy, "ScheduledNotifications", longName),
         "unknown member with a name of 40 characters of a kind that cannot be skipped"},
        {"UnknownNotificationMember", Renamed(legacy, "deliveryTime", longName),
         "\"LocalNotificationInfo\" has unknown member with a name of 40 characters"},
        // The class record comes after the member name and its type name.
        {"UnexpectedClassName", Renamed(legacy, "LoggedType", longName, 2),
         "expected a \"LoggedType\" record, found a class name of 40 characters"},
        {"ShortMemberNameIsRepeated", Renamed(legacy, "deliveryTime", "deliveryTimes"),
         "\"LocalNotificationInfo\" has unknown member \"deliveryTimes\""},
        {"ShortClassNameIsRepeated", Renamed(legacy, "LoggedType", "LoggedKind", 2),
         "expected a \"LoggedType\" record, found \"LoggedKind\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LoginDataDecodeResult decoded = LoginDataFormat::Decode(row.bytes);
        EXPECT_FALSE(decoded.record);
        // After the byte position the error starts with.
        EXPECT_TRUE(decoded.error.ends_with(": " + row.error)) << decoded.error;
    }
}

// ----- the file and the credential store ------------------------------------------------

class LoginDataStoreTest : public testing::Test {
protected:
    std::filesystem::path FilePath() const { return m_folder / std::string(LoginDataStore::k_fileName); }
    void PutFile(const std::string& bytes) const { std::ofstream(FilePath(), std::ios::binary) << bytes; }
    // Reads at most 1 << 20 bytes, which is 1,048,576.
    std::string FileBytes() const { return files::AtomicFile::Read(FilePath(), 1 << 20).bytes; }

    platform::ScopedTempFolder m_folder;
    platform::MemoryCredentialStore m_credentials;
    LoginDataStore m_store{m_folder.Path(), m_credentials};
};

TEST_F(LoginDataStoreTest, AMissingFileIsAFirstStart) {
    logging::ScopedLogCapture log;
    // A first start yields a default record without writing a file or logging anything.
    EXPECT_EQ(m_store.Load(), LoginData{});
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(LoginDataStoreTest, SavesSecretsToTheCredentialStoreAndTheRestToAnOwnerOnlyFile) {
    const LoginData record = LegacyGuest();
    ASSERT_TRUE(m_store.Save(record));
    EXPECT_EQ(m_credentials.Get("GuestPassword"), "pw-123");
    EXPECT_EQ(m_credentials.Get("RefreshToken"), "rt-abc");
    EXPECT_EQ(m_credentials.Get("Token"), "at-xyz");
    for (const char* secret : k_secretTexts) {
        EXPECT_EQ(FileBytes().find(secret), std::string::npos);
    }
    // Read and write for the owner and nothing for anyone else.
    EXPECT_EQ(platform::PermissionsOf(FilePath()), 0600u);
    // Equality with the full record shows that Load puts the secrets back in from the credential
    // store.
    EXPECT_EQ(m_store.Load(), record);

    // A secret cleared from the record leaves the store too.
    LoginData loggedOut = record;
    // If Save only wrote the secrets that are present, the old token would return with the next
    // Load.
    loggedOut.Token.reset();
    ASSERT_TRUE(m_store.Save(loggedOut));
    EXPECT_EQ(m_credentials.Get("Token"), std::nullopt);
}

TEST_F(LoginDataStoreTest, MovesSecretsOfALegacyFileToTheStoreAndRewritesItAtOnce) {
    const std::string legacy = HexFixture("legacy-guest.hex");
    PutFile(legacy);
    logging::ScopedLogCapture log;
    EXPECT_EQ(m_store.Load(), LegacyGuest());
    // The e-mail is stored here too, although it also stays in the file. The damaged-file test
    // relies on that to get the account back.
    EXPECT_EQ(m_credentials.Secrets(), (std::map<std::string, std::string>{{"Email", "guest-42@guest.invalid"},
                                                                           {"GuestPassword", "pw-123"},
                                                                           {"RefreshToken", "rt-abc"},
                                                                           {"Token", "at-xyz"}}));
    // No Save was called: Load itself replaced the file with one that holds no secrets.
    const LoginDataDecodeResult rewritten = LoginDataFormat::Decode(FileBytes());
    ASSERT_TRUE(rewritten.record) << rewritten.error;
    EXPECT_FALSE(rewritten.secretsInClear);
    EXPECT_EQ(*rewritten.record, WithoutSecrets(LegacyGuest()));
    EXPECT_TRUE(log.Contains("Retrieved login info from persistentData: guest-42@guest.invalid"));
    // The log may name the e-mail address but none of the secrets.
    for (const std::string& line : log.Texts()) {
        for (const char* secret : k_secretTexts) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(LoginDataStoreTest, KeepsTheLegacyFileWhenTheStoreRefusesItsSecrets) {
    const std::string legacy = HexFixture("legacy-guest.hex");
    PutFile(legacy);
    // From here on the credential store refuses changes, so the file is the only place that holds
    // the secrets.
    m_credentials.FailUpdates(true);
    logging::ScopedLogCapture log;
    // The caller still gets the complete record, even though nothing could be moved.
    EXPECT_EQ(m_store.Load(), LegacyGuest());
    EXPECT_EQ(FileBytes(), legacy);
    // Nor does a save drop them from the file while the store refuses.
    EXPECT_FALSE(m_store.Save(LegacyGuest()));
    EXPECT_EQ(FileBytes(), legacy);
}

// What a damaged record file can look like; `bytes` none: a folder in its place.
struct DamagedFile {
    const char* name;
    std::optional<std::string> bytes;
};

// Covers a file cut in half, bytes of no known format, another format, no bytes at all, and a
// folder that cannot be read as a file.
std::vector<DamagedFile> DamagedFiles() {
    const std::string legacy = HexFixture("legacy-guest.hex");
    return {
        {"truncated", legacy.substr(0, legacy.size() / 2)},
        {"garbage", std::string(64, '\xff')},
        {"json", std::string("{}")},
        {"empty", std::string()},
        {"a folder", std::nullopt},
    };
}

TEST_F(LoginDataStoreTest, ADamagedFileIsSetAsideAndTheStoredAccountLogsInAgain) {
    for (const bool accountStored : {false, true}) {
        for (const DamagedFile& damaged : DamagedFiles()) {
            SCOPED_TRACE(std::string(damaged.name) + (accountStored ? ", account stored" : ", nothing stored"));
            // Each case gets its own folder and credential store, because files set aside and
            // secrets from one case would change the next.
            platform::ScopedTempFolder folder;
            platform::MemoryCredentialStore credentials;
            LoginDataStore store(folder.Path(), credentials);
            if (accountStored) {
                ASSERT_TRUE(store.Save(LegacyGuest()));
            }
            // Kept to show that reading a damaged file neither removes nor changes a stored
            // secret.
            const std::map<std::string, std::string> secrets = credentials.Secrets();
            const std::filesystem::path file = store.Path();
            // Makes room for the folder case. With nothing stored there is no file yet, and remove
            // then simply returns false.
            std::filesystem::remove(file);
            if (damaged.bytes) {
                std::ofstream(file, std::ios::binary) << *damaged.bytes;
            } else {
                std::filesystem::create_directory(file);
            }
            // An earlier set-aside file stays as it is.
            const std::filesystem::path earlier = folder / "loginData.save.damaged";
            std::ofstream(earlier, std::ios::binary) << "earlier";

            logging::ScopedLogCapture log;
            const LoginData loaded = store.Load();
            if (accountStored) {
                // The login type is not among the stored secrets, so its exact value is lost with
                // the file; the test asks only that the player is not logged out.
                EXPECT_NE(loaded.LoggedType, LoggedType::Unlogged);
                EXPECT_EQ(loaded.Email, LegacyGuest().Email);
                EXPECT_EQ(loaded.RefreshToken, LegacyGuest().RefreshToken);
                EXPECT_EQ(loaded.GuestPassword, LegacyGuest().GuestPassword);
            } else {
                EXPECT_EQ(loaded, LoginData{});
            }
            EXPECT_EQ(credentials.Secrets(), secrets);
            // The damaged file was moved and not copied, which leaves the path free for the next
            // save.
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_EQ(files::AtomicFile::Read(earlier, 64).bytes, "earlier");
            const std::filesystem::path aside = folder / "loginData.save.damaged-2";
            if (damaged.bytes) {
                EXPECT_EQ(files::AtomicFile::Read(aside, 1 << 20).bytes, *damaged.bytes);
            } else {
                EXPECT_TRUE(std::filesystem::is_directory(aside));
            }
            // One error entry and nothing more, and it must say where the damaged file went.
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].level, logging::LogLevel::Error);
            EXPECT_NE(log.Texts()[0].find(aside.string()), std::string::npos) << log.Texts()[0];
            // The next save writes a good file again.
            EXPECT_TRUE(store.Save(loaded));
            EXPECT_EQ(store.Load(), loaded);
        }
    }
}

TEST_F(LoginDataStoreTest, ASaveInterruptedBeforeTheRenameLeavesTheOldFile) {
    ASSERT_TRUE(m_store.Save(LegacyGuest()));
    const std::string before = FileBytes();
    // The hook runs just before the rename, and returning false stops the save at that point, as a
    // crash would.
    m_store.SetBeforeRename([](const std::filesystem::path&) { return false; });
    LoginData changed = LegacyGuest();
    // Only a value kept in the file changes, so the secrets are the same whether or not the save
    // went through.
    changed.MusicEnabled = false;
    logging::ScopedLogCapture log;
    EXPECT_FALSE(m_store.Save(changed));
    EXPECT_EQ(FileBytes(), before);
    m_store.SetBeforeRename({});
    // Music is still on in the loaded record, so the unfinished save left no trace.
    EXPECT_EQ(m_store.Load(), LegacyGuest());
}

}  // namespace
}  // namespace backend
