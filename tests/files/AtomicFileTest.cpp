#include "files/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/ScopedTempFolder.h"

namespace files {
namespace {

using platform::PermissionsOf;
using platform::ScopedTempFolder;

TEST(AtomicFile, WritesOwnerOnlyFilesAndCreatesTheirFolder) {
    ScopedTempFolder folder;
    const std::filesystem::path path = folder / "data/sub/file.bin";
    const mode_t previousMask = ::umask(0);  // a permissive umask must not widen the file
    const FileWriteResult written = AtomicFile::Write(path, std::string("a\0b", 3));
    ::umask(previousMask);
    ASSERT_TRUE(written.Ok()) << written.message;
    EXPECT_EQ(PermissionsOf(path), 0600u);
    EXPECT_EQ(PermissionsOf(folder / "data"), 0700u);
    const FileReadResult read = AtomicFile::Read(path, 3);
    ASSERT_TRUE(read.Ok()) << read.message;
    EXPECT_EQ(read.bytes, std::string("a\0b", 3));
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TemporaryPathFor(path)));
}

TEST(AtomicFile, AWriteInterruptedBeforeTheRenameLeavesTheOldFile) {
    ScopedTempFolder folder;
    const std::filesystem::path path = folder / "file";
    ASSERT_TRUE(AtomicFile::Write(path, "old").Ok());
    const FileWriteResult interrupted =
        AtomicFile::Write(path, "new", [](const std::filesystem::path&) { return false; });
    EXPECT_EQ(interrupted.error, FileError::Interrupted);
    EXPECT_EQ(AtomicFile::Read(path, 100).bytes, "old");
    // The next write gets past the stale temporary file.
    ASSERT_TRUE(AtomicFile::Write(path, "newer").Ok());
    EXPECT_EQ(AtomicFile::Read(path, 100).bytes, "newer");
}

TEST(AtomicFile, ReadsAreBounded) {
    ScopedTempFolder folder;
    ASSERT_TRUE(AtomicFile::Write(folder / "f", "12345").Ok());
    EXPECT_EQ(AtomicFile::Read(folder / "f", 4).error, FileError::TooLarge);
    EXPECT_EQ(AtomicFile::Read(folder / "missing", 4).error, FileError::NotFound);
    EXPECT_EQ(AtomicFile::Read(folder.Path(), 4).error, FileError::NotRegularFile);
}

}  // namespace
}  // namespace files
