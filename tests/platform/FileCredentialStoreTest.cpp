/*
 * Checks that stored credentials survive from one store object to the next, that their file has
 * mode 0600 and that no secret reaches the log. Each test opens several stores on one temporary
 * folder, the later ones standing for later runs of the program.
 */
#include "platform/FileCredentialStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "logging/Logger.h"
#include "files/AtomicFile.h"
#include "platform/ScopedTempFolder.h"

namespace platform {
namespace {

TEST(FileCredentialStore, KeepsSecretsInAnOwnerOnlyFileAcrossRuns) {
    ScopedTempFolder folder;
    {
        // The block ends this store before the next one opens, so the values read there can only
        // come from the file.
        FileCredentialStore store(folder.Path());
        EXPECT_EQ(store.Get("Token"), std::nullopt);
        ASSERT_TRUE(store.Update({{"Token", "tok-1"}, {"RefreshToken", "ref-1"}, {"GuestPassword", "pw"}}));
        ASSERT_TRUE(store.Remove("GuestPassword"));
        EXPECT_EQ(PermissionsOf(store.Path()), 0600u);
    }
    FileCredentialStore again(folder.Path());
    EXPECT_EQ(again.Get("Token"), "tok-1");
    EXPECT_EQ(again.Get("RefreshToken"), "ref-1");
    EXPECT_EQ(again.Get("GuestPassword"), std::nullopt);
}

TEST(FileCredentialStore, NarrowsLoosePermissionsAndNeverLogsSecrets) {
    ScopedTempFolder folder;
    const std::filesystem::path path = folder / std::string(FileCredentialStore::k_fileName);
    std::ofstream(path) << R"({"Token":"s3cret-token"})";
    // Set explicitly, so that the umask has no say in the starting mode.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // Begins before the first store opens, so messages from loading are caught too.
    logging::ScopedLogCapture log;
    FileCredentialStore store(folder.Path());
    EXPECT_EQ(store.Get("Token"), "s3cret-token");
    EXPECT_EQ(PermissionsOf(path), 0600u);

    // No longer valid JSON, yet the secret is still readable in it, which is why the copy and the
    // log are both checked.
    const std::string damaged = R"({"Token":"s3cret-token", broken)";
    std::ofstream(path) << damaged;
    FileCredentialStore broken(folder.Path());
    EXPECT_EQ(broken.Get("Token"), std::nullopt);
    EXPECT_FALSE(log.Entries().empty());
    // What it still holds is kept aside, owner-only, and a new change does not overwrite it.
    const std::filesystem::path aside = folder / (std::string(FileCredentialStore::k_fileName) + ".damaged");
    ASSERT_TRUE(broken.Set("Token", "new-token"));
    EXPECT_EQ(files::AtomicFile::Read(aside, 1024).bytes, damaged);
    EXPECT_EQ(PermissionsOf(aside), 0600u);
    EXPECT_EQ(FileCredentialStore(folder.Path()).Get("Token"), "new-token");
    for (const std::string& line : log.Texts()) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace platform
