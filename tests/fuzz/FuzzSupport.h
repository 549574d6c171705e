#pragma once

// Shared pieces of the libFuzzer targets. Each target feeds one kind of outside input
// to the reader the client uses for it; a crash, a sanitizer report or a Finding is a
// fault to mend in that reader.

#include "logging/Logger.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The readers log every refusal; thousands of runs a second would drown the fuzzer's own output.
inline void QuietLogs() {
    logging::Logger::Instance().SetSink([](const logging::LogEntry&) {});
}

// A broken invariant that no sanitizer would see, such as a record that reads back
// differently from what was written.
[[noreturn]] inline void Finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

} // namespace fuzz
