#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace devbackend {

// A file open for reading whose bytes are an answer's body. The server reads and sends
// it a block at a time, so a large file (the game tables) is never held whole in memory
// beside the copy its client is receiving. What is sent is the file that was opened:
// one replaced under its name afterwards is not seen, but one rewritten in place while
// it is sent ends the answer short or mixed, as with any server of files.
class BodyFile {
public:
    // The file at `path`; none when it is missing, unreadable, not a regular file or
    // larger than `maxBytes`.
    static std::shared_ptr<const BodyFile> Open(const std::filesystem::path& path, std::uint64_t maxBytes);

    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;
    ~BodyFile();

    // Its size when it was opened: the answer's length.
    std::uint64_t Size() const { return m_size; }
    // Up to `size` bytes from `offset` into `into`: how many were read, 0 past the end, or
    // -1 when reading failed.
    std::ptrdiff_t ReadAt(std::uint64_t offset, char* into, std::size_t size) const;

private:
    BodyFile(int descriptor, std::uint64_t size) : m_descriptor(descriptor), m_size(size) {}

    const int m_descriptor;
    const std::uint64_t m_size;
};

}  // namespace devbackend
