#pragma once

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/AtomicFile.h"

namespace files {

// One writer's file, written through AtomicFile, that remembers the bytes it last wrote
// there and how the file stood right after. Writing the same bytes again to a file
// nobody has touched since costs a stat instead of a synced rewrite: the bytes on disk
// are already those, and already durable. A file changed, replaced or removed since (by
// hand, by another writer, set aside as damaged) is written again.
class WrittenFile {
public:
    explicit WrittenFile(std::filesystem::path path) : m_path(std::move(path)) {}

    const std::filesystem::path& Path() const { return m_path; }

    FileWriteResult Write(std::string_view bytes, const AtomicFile::BeforeRename& beforeRename = {});

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};

        bool operator==(const Stamp& other) const;
    };
    bool StampNow(Stamp& stamp) const;

    std::filesystem::path m_path;
    // What the last successful write left; empty `m_known` until then.
    bool m_known = false;
    std::string m_bytes;
    Stamp m_stamp;
};

}  // namespace files
