#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "json/detail/Reader.h"

namespace json {

// Maps in, ahead of time, the pages of newly allocated storage that a read or copy is
// about to fill in one go (a multi-megabyte tables file or answer body). Taken one at a
// time as the fill reaches them, the page faults cost about twice as much CPU, and most
// inside a read() system call. Where the system allows, the storage is asked for in pages
// of 2 MiB. Storage under a megabyte, and a system that cannot do it, are left as they
// are; nothing in the storage changes.
void PrefaultPages(char* data, std::size_t size);

// A text in storage with detail::k_inPlacePadding bytes of room past its end, for
// TextReader::ReadInPlace to parse where it lies. The storage is left uninitialised, so
// filling it (a file read straight into it) touches each byte once: a string would
// first be zeroed to its size, which for a multi-megabyte tables file is a second pass
// over newly mapped memory.
class PaddedText {
public:
    // Gives back storage that the text did not allocate itself (a mapped file, say).
    using Release = std::function<void(char*)>;
    // The room past the text's end.
    static constexpr std::size_t k_padding = detail::k_inPlacePadding;

    PaddedText() = default;
    // `size` bytes for the caller to fill, uninitialised.
    explicit PaddedText(std::size_t size)
        : m_bytes(std::make_unique_for_overwrite<char[]>(size + detail::k_inPlacePadding).release()), m_size(size) {
        PrefaultPages(m_bytes.get(), size + detail::k_inPlacePadding);
    }
    // `size` bytes at `data`, already filled, with the padding's room writable past them;
    // `release` runs once when the text goes.
    PaddedText(char* data, std::size_t size, Release release)
        : m_bytes(data, Deleter{std::move(release)}), m_size(size) {}

    char* Data() { return m_bytes.get(); }
    std::size_t Size() const { return m_size; }
    std::string_view View() const { return {m_bytes.get(), m_size}; }
    // Keeps the first `size` bytes (a read that came up short); never grows.
    void Truncate(std::size_t size) { m_size = size < m_size ? size : m_size; }

private:
    struct Deleter {
        Release release;
        void operator()(char* bytes) const {
            if (release) {
                release(bytes);
            } else {
                delete[] bytes;
            }
        }
    };

    std::unique_ptr<char[], Deleter> m_bytes;
    std::size_t m_size = 0;
};

}  // namespace json
