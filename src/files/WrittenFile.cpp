#include "files/WrittenFile.h"

#include <sys/stat.h>

namespace files {

bool WrittenFile::Stamp::operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool WrittenFile::StampNow(Stamp& stamp) const {
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    return true;
}

FileWriteResult WrittenFile::Write(std::string_view bytes, const AtomicFile::BeforeRename& beforeRename) {
    if (m_known && bytes == m_bytes) {
        // Every atomic write renames a new file into place, so an unchanged stamp (inode
        // included) means the file is still the one this writer synced.
        if (Stamp now; StampNow(now) && now == m_stamp) return {};
    }
    m_known = false;
    FileWriteResult written = AtomicFile::Write(m_path, bytes, beforeRename);
    if (written.Ok() && StampNow(m_stamp)) {
        m_bytes.assign(bytes);
        m_known = true;
    }
    return written;
}

}  // namespace files
