#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace data::packed {

// Base-128 varints and length-prefixed texts: the byte forms the packed table records share.

// `Bytes` is a std::string or a std::vector<char>.
template <class Bytes>
void AppendLength(Bytes& bytes, std::size_t length) {
    while (length >= 0x80) {
        bytes.push_back(static_cast<char>((length & 0x7F) | 0x80));
        length >>= 7;
    }
    bytes.push_back(static_cast<char>(length));
}

// The bytes AppendLength writes for `length`.
inline std::size_t LengthSize(std::size_t length) {
    std::size_t size = 1;
    for (; length >= 0x80; length >>= 7) ++size;
    return size;
}

// Reads a length written by AppendLength at `at` and moves past it.
inline std::size_t TakeLength(std::string_view bytes, std::size_t& at) {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return length;
    }
}

template <class Bytes>
void AppendText(Bytes& bytes, std::string_view text) {
    AppendLength(bytes, text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
}

inline std::string_view TakeText(std::string_view bytes, std::size_t& at) {
    const std::size_t size = TakeLength(bytes, at);
    const std::string_view text = bytes.substr(at, size);
    at += size;
    return text;
}

// Signed numbers zigzag-encoded, so small negative values stay short.
template <class Bytes>
void AppendSigned(Bytes& bytes, std::int64_t value) {
    AppendLength(bytes, static_cast<std::size_t>((static_cast<std::uint64_t>(value) << 1) ^
                                                 static_cast<std::uint64_t>(value >> 63)));
}

inline std::int64_t TakeSigned(std::string_view bytes, std::size_t& at) {
    const auto zigzag = static_cast<std::uint64_t>(TakeLength(bytes, at));
    return static_cast<std::int64_t>(zigzag >> 1) ^ -static_cast<std::int64_t>(zigzag & 1);
}

} // namespace data::packed
