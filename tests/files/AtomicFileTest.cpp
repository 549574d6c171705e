/*
 * Exercises atomic writes, bounded reads, folder creation and setting files aside in a real
 * temporary folder. A write fills a temporary file and then renames it over the target, so the
 * target holds either the old bytes or the new ones; the hook passed to Write runs between those
 * steps, and returning false there stops the write. Some tests change the umask, which is
 * process-wide and must be restored before an assertion can leave the test.
 */
#include "files/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/ScopedTempFolder.h"

namespace files {
namespace {

using platform::PermissionsOf;
using platform::ScopedTempFolder;

TEST(AtomicFile, WritesOwnerOnlyFilesAndCreatesTheirFolder) {
    ScopedTempFolder folder;
    const std::filesystem::path path = folder / "data/sub/file.bin";
    const mode_t previousMask = ::umask(0);  // a permissive umask must not widen the file
    // The length is given because the text holds a null byte, at which the one-argument
    // constructor would stop after "a".
    const FileWriteResult written = AtomicFile::Write(path, std::string("a\0b", 3));
    ::umask(previousMask);
    ASSERT_TRUE(written.Ok()) << written.message;
    EXPECT_EQ(PermissionsOf(path), 0600u);
    EXPECT_EQ(PermissionsOf(folder / "data"), 0700u);
    // The limit is inclusive: three bytes pass with a limit of 3, while five bytes against 4 are
    // TooLarge further down.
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

TEST(AtomicFile, FoldersItCreatesAreOwnerOnlyWhateverTheUmask) {
    // A mask of 0000 removes nothing, 0022 is a common default, and 0700 strips all owner bits, so
    // with it mkdir alone would leave a folder without owner access.
    for (const mode_t mask : {mode_t{0000}, mode_t{0022}, mode_t{0700}}) {
        // to_string prints decimal, so 0022 shows up as 18 and 0700 as 448.
        SCOPED_TRACE("umask " + std::to_string(mask));
        ScopedTempFolder folder;
        // Sets a mode unlike 0700, so that an unwanted change to the existing folder would show.
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
        const mode_t previousMask = ::umask(mask);
        const FileWriteResult made = AtomicFile::CreateFolders(folder / "share/karvo");
        ::umask(previousMask);
        ASSERT_TRUE(made.Ok()) << made.message;
        EXPECT_EQ(PermissionsOf(folder / "share"), 0700u);
        EXPECT_EQ(PermissionsOf(folder / "share/karvo"), 0700u);
        // A folder that was there already is not its to change.
        EXPECT_EQ(PermissionsOf(folder.Path()), 0755u);
        EXPECT_TRUE(AtomicFile::CreateFolders(folder / "share/karvo").Ok());
    }
}

TEST(AtomicFile, SetsAsideWithoutOverwritingAnEarlierOne) {
    ScopedTempFolder folder;
    const std::filesystem::path path = folder / "record";
    std::vector<std::string> kept;
    for (const char* bytes : {"first", "second", "third"}) {
        ASSERT_TRUE(AtomicFile::Write(path, bytes).Ok());
        // Each pass frees the path for the next write, and the names already taken push the suffix
        // on: none, then -2, then -3.
        const AtomicFile::SetAsideResult aside = AtomicFile::SetAside(path, "damaged");
        ASSERT_TRUE(aside.Ok()) << aside.message;
        kept.push_back(aside.movedTo.filename().string());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"record.damaged", "record.damaged-2", "record.damaged-3"}));
    EXPECT_EQ(AtomicFile::Read(folder / "record.damaged", 16).bytes, "first");
    EXPECT_EQ(AtomicFile::Read(folder / "record.damaged-3", 16).bytes, "third");
    // A folder in the file's place moves aside too; nothing there is an error.
    std::filesystem::create_directory(path);
    EXPECT_TRUE(std::filesystem::is_directory(AtomicFile::SetAside(path, "damaged").movedTo));
    EXPECT_FALSE(AtomicFile::SetAside(path, "damaged").Ok());
}

}  // namespace
}  // namespace files
