/*
 * Checks that integers and strings are kept across runs, that a file which cannot be read falls
 * back to defaults, and that an interrupted change leaves the old values. Most checks write
 * through one FilePreferences and read through a second on the same folder, so they see what
 * reached the disk.
 */
#include "platform/FilePreferences.h"

#include <gtest/gtest.h>

#include <fstream>

#include "logging/Logger.h"
#include "platform/ScopedTempFolder.h"

namespace platform {
namespace {

TEST(FilePreferences, KeepsIntegersAndStringsAcrossRuns) {
    ScopedTempFolder folder;
    {
        FilePreferences preferences(folder.Path());
        EXPECT_EQ(preferences.GetInt("SOUND", 1), 1);
        EXPECT_TRUE(preferences.SetInt("SOUND", 0));
        EXPECT_TRUE(preferences.SetString("pendingPurchases", R"([{"id":"t-1"}])"));
        EXPECT_TRUE(preferences.SetInt("BadgeNotification_Shop", -3));
        EXPECT_TRUE(preferences.SetString("kind", "text"));
        EXPECT_TRUE(preferences.SetInt("kind", 5));  // one kind per key
        EXPECT_TRUE(preferences.SetInt("gone", 1));
        EXPECT_TRUE(preferences.DeleteKey("gone"));
    }
    FilePreferences again(folder.Path());
    EXPECT_EQ(again.GetInt("SOUND", 1), 0);
    EXPECT_EQ(again.GetString("pendingPurchases"), R"([{"id":"t-1"}])");
    EXPECT_EQ(again.GetInt("BadgeNotification_Shop"), -3);
    EXPECT_EQ(again.GetInt("kind"), 5);
    EXPECT_EQ(again.GetString("kind", "fallback"), "fallback");
    EXPECT_FALSE(again.HasKey("gone"));
}

TEST(FilePreferences, AnUnreadableFileGivesTheDefaultsAndIsReplacedByTheNextChange) {
    struct Row {
        const char* name;
        std::string content;
        // Whether SOUND can still be read from the file: true gives the stored 0, false the
        // default 1 passed to GetInt.
        bool keepsGoodEntries;
    };
    // The truncated text does contain "SOUND":0, but the object never closes, so nothing of it is
    // used. In the last row the JSON is sound and just the unsuitable entries go, among them
    // 99999999999, which is beyond 32 bits.
    const Row rows[] = {
        {"truncated", R"({"SOUND":0,"pending)", false},
        {"not an object", "[1,2]", false},
        {"binary", std::string("\0\xff\x10", 3), false},
        {"entries of other kinds", R"({"SOUND":0,"big":99999999999,"f":1.5,"o":{}})", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedTempFolder folder;
        // The temporary stream closes at the end of the statement, so the content is written
        // before it is loaded.
        std::ofstream(folder / std::string(FilePreferences::k_fileName), std::ios::binary) << row.content;
        logging::ScopedLogCapture log;
        FilePreferences preferences(folder.Path());
        EXPECT_EQ(preferences.GetInt("SOUND", 1), row.keepsGoodEntries ? 0 : 1);
        EXPECT_FALSE(preferences.HasKey("big"));
        EXPECT_FALSE(log.Entries().empty());
        ASSERT_TRUE(preferences.SetInt("FirstTimeLogin", 1));
        FilePreferences again(folder.Path());
        EXPECT_EQ(again.GetInt("FirstTimeLogin"), 1);
    }
}

TEST(FilePreferences, AChangeInterruptedBeforeTheRenameLeavesTheStoredValues) {
    ScopedTempFolder folder;
    FilePreferences preferences(folder.Path());
    ASSERT_TRUE(preferences.SetString("pendingPurchases", "kept"));
    // Returning false breaks the change off just before the rename, as a crash at that point
    // would.
    preferences.SetBeforeRename([](const std::filesystem::path&) { return false; });
    logging::ScopedLogCapture log;
    EXPECT_FALSE(preferences.SetString("pendingPurchases", "lost"));
    EXPECT_EQ(FilePreferences(folder.Path()).GetString("pendingPurchases"), "kept");
}

}  // namespace
}  // namespace platform
