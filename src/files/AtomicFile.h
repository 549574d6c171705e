#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace files {

enum class FileError {
    None,
    NotFound,
    NotRegularFile,
    TooLarge,
    ReadFailed,
    WriteFailed,
    // A test stopped the write after the temporary file was complete, as a crash would.
    Interrupted,
};

struct FileReadResult {
    FileError error = FileError::None;
    std::string bytes;
    // Empty on success; names the path and the system's reason otherwise.
    std::string message;

    bool Ok() const { return error == FileError::None; }
};

// Synced: the write survives a power cut once it returns. Unsynced: readers still see
// the old file or the new one whole, but a power cut soon after may leave the old one,
// or an empty or cut-off one; only for files whose reader takes a damaged file as empty
// and whose loss costs the player nothing they earned or paid for.
enum class Durability { Synced, Unsynced };

struct FileWriteResult {
    FileError error = FileError::None;
    std::string message;

    bool Ok() const { return error == FileError::None; }
};

// Whole-file reads with a size bound, and writes that readers see either not at
// all or complete: the bytes go to "<name>.tmp" beside the file, are synced,
// and the temporary file is renamed over the old one (then the folder is
// synced so the rename itself survives a power cut); an Unsynced write skips
// both syncs. Every file written here
// is owner-only (0600); a missing parent folder is created owner-only (0700).
class AtomicFile {
public:
    // Called after the temporary file is complete and synced, before the rename;
    // answering false abandons the write there, leaving the temporary file behind
    // as a crash would. Tests only.
    using BeforeRename = std::function<bool(const std::filesystem::path& temporary)>;

    static FileReadResult Read(const std::filesystem::path& path, std::size_t maxBytes);
    static FileWriteResult Write(const std::filesystem::path& path, std::string_view bytes,
                                 const BeforeRename& beforeRename = {},
                                 Durability durability = Durability::Synced);

    static std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

    // Makes the folder and every missing parent, each owner-only (0700)
    // whatever the umask; folders already there are left as they are.
    static FileWriteResult CreateFolders(const std::filesystem::path& folder);

    // Moves what is at `path` (a file, or anything else in its place) aside to
    // "<name>.<tag>", or "<name>.<tag>-2", "-3", ... when that is taken, in the
    // same folder: never over an existing entry. Answers where it went; fails
    // (with the reason in `message`) when nothing is there or it cannot move.
    struct SetAsideResult {
        std::filesystem::path movedTo;
        std::string message;

        bool Ok() const { return !movedTo.empty(); }
    };
    static SetAsideResult SetAside(const std::filesystem::path& path, std::string_view tag);
};

}  // namespace files
