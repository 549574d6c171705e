#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "json/PaddedText.h"

namespace devbackend {

// A large file's bytes mapped straight from the system's file cache, with the padding a
// parse in place needs, for the one parse of a tables file. Reading it instead costs two
// passes over fresh memory (zeroing the storage, then copying the file into it); the
// mapping costs neither.
//
// A mapped file that is cut short under its reader kills the process, so the file is held
// still while the text lives: a read lease stops anyone from opening it for writing or
// truncating it (they wait until the text is gone, at most the system's lease-break time,
// 45 s by default, after which the system takes the lease back). None, and the caller reads
// the file instead, when the file is missing, under `minBytes` (the mapping's set-up costs
// more than the copy of a small file) or over `maxBytes`, or when it cannot be held still:
// someone has it open for writing, it belongs to another user, its file system has no
// leases, or the signal that tells of a lease's break is taken by the process.
std::optional<json::PaddedText> MapFileUnderLease(const std::filesystem::path& path, std::uintmax_t minBytes,
                                                  std::uintmax_t maxBytes);

}  // namespace devbackend
