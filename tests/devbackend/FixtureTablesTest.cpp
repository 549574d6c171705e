/*
 * Checks how FixtureTables follows a JSON file on disk. A snapshot from Current carries the
 * version the file names, whether it parsed, any error and the tables for the rules, while
 * CurrentWithFile also gives the file to serve. The tests change the file and then ask again,
 * since it is the next request that picks up an edit. Served bytes follow the file even when
 * parsing fails, but the tables stay at the last good set. The last test checks the same through a
 * running backend.
 */
#include "devbackend/FixtureTables.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "logging/Logger.h"
#include "platform/ScopedTempFolder.h"

namespace devbackend {
namespace {

namespace fs = std::filesystem;

// The fixture tables under another "Version", one of a different length, so the file's
// size changes too.
std::string TablesOfVersion(const std::string& version) {
    std::string text = FixtureText("tables/props.json");
    const std::string from = R"("Version": "2024.03.1")";
    const std::size_t at = text.find(from);
    // An ASSERT cannot be used in a function that returns a value, so the check is repeated as a
    // condition before the replacement.
    EXPECT_NE(at, std::string::npos) << "the fixture tables name their version as expected";
    // "2025.11.20-b" has 12 characters against the 9 of "2024.03.1", so the file grows by 3 bytes.
    if (at != std::string::npos) text.replace(at, from.size(), R"("Version": ")" + version + R"(")");
    return text;
}

// The bytes of the file CurrentWithFile hands out; none when it hands out none.
std::optional<std::string> ServedText(FixtureTables& tables) {
    const std::shared_ptr<const BodyFile> file = tables.CurrentWithFile().file;
    if (!file) return std::nullopt;
    std::string bytes(file->Size(), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        // One read may give fewer bytes than asked for, so the loop goes on from done. An empty
        // file yields an empty string, which differs from no file at all.
        const std::ptrdiff_t read = file->ReadAt(done, bytes.data() + done, bytes.size() - done);
        if (read <= 0) return "(short of its size)";
        done += static_cast<std::size_t>(read);
    }
    return bytes;
}

class FixtureTablesTest : public testing::Test {
protected:
    // Writes the file and moves its modification time on, as a later edit would.
    void Write(const std::string& text) {
        // The temporary stream closes at the end of this statement. The time must be set after
        // that, or the flush on closing would overwrite it.
        std::ofstream(m_file, std::ios::binary | std::ios::trunc) << text;
        // Counted up from a stored time and not read from the clock, so two writes in quick
        // succession still get different times.
        m_written += std::chrono::seconds(1);
        fs::last_write_time(m_file, m_written);
    }

    // Must be declared before m_file, which is built from it.
    platform::ScopedTempFolder m_folder;
    const fs::path m_file = m_folder / "props.json";
    fs::file_time_type m_written = fs::file_time_type::clock::now();
};

TEST_F(FixtureTablesTest, ReadsAndParsesEachVersionOfTheFileOnce) {
    Write(FixtureText("tables/props.json"));
    FixtureTables tables(m_file);
    std::vector<std::string> heard;
    // Set before the first Current, so that the first parse is heard as well.
    tables.SetListener([&](const FixtureTables::Snapshot& snapshot) { heard.push_back(*snapshot.version); });

    const auto first = tables.Current();
    ASSERT_TRUE(first->parsed) << first->error;
    EXPECT_EQ(ServedText(tables), FixtureText("tables/props.json"));
    EXPECT_EQ(first->version, "2024.03.1");
    EXPECT_TRUE(first->tables->Missions.Has());
    // Compares pointers: the same snapshot object must come back, not merely an equal one.
    EXPECT_EQ(tables.Current(), first) << "an unchanged file is neither read nor parsed again";

    Write(TablesOfVersion("2025.11.20-b"));
    const auto second = tables.Current();
    ASSERT_TRUE(second->parsed) << second->error;
    EXPECT_EQ(second->version, "2025.11.20-b");
    EXPECT_EQ(ServedText(tables), TablesOfVersion("2025.11.20-b"));
    // first still owns its tables, so the new set cannot happen to reuse their address.
    EXPECT_NE(second->tables, first->tables);
    EXPECT_EQ(tables.Current(), second);
    // One entry for each version, although the tables were asked for several times in between.
    EXPECT_EQ(heard, (std::vector<std::string>{"2024.03.1", "2025.11.20-b"}));
}

// A file large enough to be mapped rather than read parses the same, and is given back to
// writers once read: a developer's next edit never waits on a parse long done.
TEST_F(FixtureTablesTest, ALargeFileParsesAsAReadOneAndIsLeftFreeForTheNextEdit) {
    // Adds 1,572,864 spaces (1.5 MiB). JSON allows white space after the value, so only the size
    // changes, not the content.
    const std::string large = FixtureText("tables/props.json") + std::string(std::size_t{3} << 19, ' ');
    Write(large);
    FixtureTables tables(m_file);
    const auto snapshot = tables.Current();
    ASSERT_TRUE(snapshot->parsed) << snapshot->error;
    EXPECT_EQ(snapshot->version, "2024.03.1");
    EXPECT_TRUE(snapshot->tables->Missions.Has());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both large texts.
    EXPECT_TRUE(ServedText(tables) == large);
    // With O_NONBLOCK, opening a file on which another holder has a lease fails at once instead of
    // waiting for its release. The snapshot is still alive here, so merely keeping it must not
    // hold the file.
    const int writer = open(m_file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(writer, 0) << "the file is still held";
    if (writer >= 0) close(writer);
}

// A version the tables load refuses is still served as it stands, with the version it
// names; the rules keep the last set that parsed. A missing file serves nothing.
TEST_F(FixtureTablesTest, ARefusedOrMissingVersionIsServedAsItStandsAndKeepsTheLastParsedSet) {
    Write(FixtureText("tables/props.json"));
    FixtureTables tables(m_file);
    int heard = 0;
    tables.SetListener([&](const FixtureTables::Snapshot&) { ++heard; });
    const auto good = tables.Current();
    ASSERT_TRUE(good->parsed);

    logging::ScopedLogCapture log;
    // Valid JSON whose "Aliens" the tables load does not accept, so the version can still be read
    // from it.
    Write(R"({"Version":"2030.1","Aliens":[]})");
    const auto refused = tables.Current();
    EXPECT_FALSE(refused->parsed);
    EXPECT_EQ(ServedText(tables), R"({"Version":"2030.1","Aliens":[]})");
    EXPECT_EQ(refused->version, "2030.1");
    EXPECT_EQ(refused->tables, good->tables);
    EXPECT_FALSE(refused->error.empty());
    EXPECT_TRUE(log.Contains("devbackend: " + refused->error));

    Write("not json");
    const auto unreadable = tables.Current();
    EXPECT_EQ(ServedText(tables), "not json");
    EXPECT_EQ(unreadable->version, std::nullopt);
    EXPECT_EQ(unreadable->tables, good->tables);

    fs::remove(m_file);
    const auto missing = tables.Current();
    EXPECT_EQ(ServedText(tables), std::nullopt);
    EXPECT_EQ(missing->version, std::nullopt);
    EXPECT_EQ(missing->tables, good->tables);
    // Only the good load reached the listener; the refused, unreadable and missing files did not.
    EXPECT_EQ(heard, 1);
}

// The backend's routes and rules share one parsed copy, and follow the file.
TEST(FixtureTablesBackend, RoutesAndRulesShareOneParseAndFollowTheFile) {
    platform::ScopedTempFolder fixtures;
    // The test edits the tables, so it works on a copy and leaves the common fixtures as they are.
    fs::copy(KARVO_FIXTURES_DIR, fixtures.Path(), fs::copy_options::recursive);
    const fs::path file = fixtures / "tables" / "props.json";
    TestBackend backend(DevBackendOptions{fixtures.Path(), 0});
    platform::BeastHttpClient client;
    const auto get = [&](const platform::HttpRequest& request) {
        const platform::HttpResponse response = Exchange(client, request);
        EXPECT_FALSE(response.Failed()) << response.errorText;
        return response.body;
    };
    const platform::HttpRequest tablesRequest = platform::HttpRequest::Get(backend.BaseUrl() + "/props-client");
    const platform::HttpRequest versionRequest =
        platform::HttpRequest::PostForm(backend.BaseUrl() + "/props-version", {{"command", "CheckRedisPetitions"}});

    // Taken before any request, so a route that parsed the file again would show as a different
    // pointer below.
    const std::shared_ptr<const data::GameTables> rules = backend.RuleTables();
    EXPECT_EQ(get(tablesRequest), FixtureText("tables/props.json"));
    EXPECT_EQ(get(versionRequest), R"({"result":"OK","propsVersion":"2024.03.1"})");
    EXPECT_EQ(backend.RuleTables(), rules);

    std::ofstream(file, std::ios::binary | std::ios::trunc) << TablesOfVersion("2025.11.20-b");
    // Moves the time a full second past that of the write, so the change shows even where file
    // times are coarse.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
    EXPECT_EQ(get(tablesRequest), TablesOfVersion("2025.11.20-b"));
    EXPECT_EQ(get(versionRequest), R"({"result":"OK","propsVersion":"2025.11.20-b"})");
    EXPECT_NE(backend.RuleTables(), rules);
}

}  // namespace
}  // namespace devbackend
