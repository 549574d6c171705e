/*
 * Checks when a WrittenFile skips a write and when it must touch the disk. A repeat of the last
 * successfully written bytes is skipped only while the file on disk still looks untouched. A skip
 * returns Ok as well, so the parameterised test counts calls of the before-rename hook to tell it
 * from a real write.
 */
#include "files/WrittenFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/ScopedTempFolder.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using platform::ScopedTempFolder;

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller reads its time.
void WriteByHand(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct RewriteCase {
    std::string name;
    // What happens to the file between two writes of the same bytes.
    std::function<void(const fs::path&)> between;
    bool rewritten;
};

class WrittenFileRewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(WrittenFileRewrite, SameBytesAreWrittenAgainOnlyWhenTheFileChanged) {
    ScopedTempFolder folder;
    WrittenFile file(folder / "store.json");
    int renames = 0;
    const AtomicFile::BeforeRename counting = [&renames](const fs::path&) {
        ++renames;
        return true;
    };
    ASSERT_TRUE(file.Write("{\"a\":1}", counting).Ok());
    GetParam().between(file.Path());
    const FileWriteResult again = file.Write("{\"a\":1}", counting);
    ASSERT_TRUE(again.Ok()) << again.message;
    // The first write accounts for one rename, so a skipped repeat leaves 1 and a real one makes
    // 2.
    EXPECT_EQ(renames, GetParam().rewritten ? 2 : 1);
    const FileReadResult read = AtomicFile::Read(file.Path(), 64);
    ASSERT_TRUE(read.Ok()) << read.message;
    EXPECT_EQ(read.bytes, "{\"a\":1}");
}

// In the last case the other writer leaves identical bytes, yet a rewrite is expected: equal
// content alone does not count as untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenFileRewrite,
    testing::Values(RewriteCase{"Untouched", [](const fs::path&) {}, false},
                    RewriteCase{"Removed", [](const fs::path& path) { fs::remove(path); }, true},
                    RewriteCase{"EditedInPlace",
                                [](const fs::path& path) {
                                    WriteByHand(path, "{\"a\":2}");
                                    // The edit has the same length as the original, so size cannot
                                    // give it away; moving the time 5 s on makes it visible even
                                    // with coarse timestamps.
                                    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
                                },
                                true},
                    RewriteCase{"ReplacedByAnotherWriter",
                                [](const fs::path& path) { ASSERT_TRUE(AtomicFile::Write(path, "{\"a\":1}").Ok()); },
                                true}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

TEST(WrittenFile, NewBytesAndWritesAfterAFailedOneAlwaysReachTheFile) {
    ScopedTempFolder folder;
    WrittenFile file(folder / "store.json");
    ASSERT_TRUE(file.Write("one").Ok());
    ASSERT_TRUE(file.Write("two").Ok());
    EXPECT_EQ(AtomicFile::Read(file.Path(), 64).bytes, "two");

    // An interrupted write leaves the old file; the same bytes written next are not
    // taken for already there.
    EXPECT_EQ(file.Write("three", [](const fs::path&) { return false; }).error, FileError::Interrupted);
    EXPECT_EQ(AtomicFile::Read(file.Path(), 64).bytes, "two");
    ASSERT_TRUE(file.Write("three").Ok());
    EXPECT_EQ(AtomicFile::Read(file.Path(), 64).bytes, "three");
}

}  // namespace
}  // namespace files
