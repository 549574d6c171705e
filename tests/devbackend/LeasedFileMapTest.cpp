#include "devbackend/LeasedFileMap.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/ScopedTempFolder.h"

namespace devbackend {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t k_min = 1u << 20;
constexpr std::uintmax_t k_max = 16u << 20;

std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7) % 26);
    return text;
}

std::string FileText(const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Whether someone else could open the file for writing now, without waiting for a lease.
bool WritableWithoutWaiting(const fs::path& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}

// Whether this file system grants this process a read lease at all (some, such as network
// file systems, do not; the map then declines and the file is read instead).
bool LeasesGranted(const fs::path& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool granted = fcntl(descriptor, F_SETLEASE, F_RDLCK) == 0;
    close(descriptor);
    return granted;
}

class LeasedFileMapTest : public testing::Test {
protected:
    void Write(const std::string& text) { std::ofstream(m_file, std::ios::binary | std::ios::trunc) << text; }

    platform::ScopedTempFolder m_folder;
    const fs::path m_file = m_folder / "tables.json";
};

// The text is the file's bytes, whether its last page is partial or whole, with writable
// room past its end; writing the text changes the copy only, never the file.
TEST_F(LeasedFileMapTest, HoldsTheFilesBytesWithWritablePaddingAndLeavesTheFileAsItWas) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (const std::size_t size : {std::size_t{2u << 20}, (std::size_t{2u << 20}) + 123, std::size_t{k_min}}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        Write(bytes);
        if (!LeasesGranted(m_file)) GTEST_SKIP() << "no read leases on this file system";
        std::optional<json::PaddedText> text = MapFileUnderLease(m_file, k_min, k_max);
        ASSERT_TRUE(text.has_value());
        ASSERT_EQ(text->Size(), size);
        EXPECT_TRUE(text->View() == bytes);
        char* data = text->Data();
        for (std::size_t i = 0; i < json::PaddedText::k_padding; ++i) data[size + i] = '\0';
        data[0] = '#';
        data[size / page * page] = '#';
        data[size - 1] = '#';
        text.reset();
        EXPECT_TRUE(FileText(m_file) == bytes);
    }
}

// While the text lives no one can open the file for writing or cut it short; once it is
// gone they can.
TEST_F(LeasedFileMapTest, TheFileIsHeldStillExactlyAsLongAsTheText) {
    Write(Pattern(k_min + 1));
    if (!LeasesGranted(m_file)) GTEST_SKIP() << "no read leases on this file system";
    std::optional<json::PaddedText> text = MapFileUnderLease(m_file, k_min, k_max);
    ASSERT_TRUE(text.has_value());
    errno = 0;
    EXPECT_FALSE(WritableWithoutWaiting(m_file));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(text->Size(), k_min + 1) << "the asked-for break leaves the text whole";
    text.reset();
    EXPECT_TRUE(WritableWithoutWaiting(m_file));
}

// Each way the map declines leaves the file to be read: too small, too large, missing, not
// a regular file, or open for writing elsewhere (it could not be held still).
TEST_F(LeasedFileMapTest, DeclinesWhatItCannotMapOrHoldStill) {
    Write(Pattern(k_min - 1));
    EXPECT_FALSE(MapFileUnderLease(m_file, k_min, k_max).has_value()) << "under the smallest size";
    Write(Pattern(k_min + 10));
    EXPECT_FALSE(MapFileUnderLease(m_file, k_min, k_min + 9).has_value()) << "over the largest size";
    EXPECT_FALSE(MapFileUnderLease(m_folder / "missing.json", k_min, k_max).has_value());
    EXPECT_FALSE(MapFileUnderLease(m_folder.Path(), 0, k_max).has_value()) << "a folder";

    const int writer = open(m_file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(MapFileUnderLease(m_file, k_min, k_max).has_value()) << "open for writing";
    close(writer);
}

}  // namespace
}  // namespace devbackend
