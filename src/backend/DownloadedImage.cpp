/*
 * Reads the pixel size from the header bytes of a PNG or JPEG and builds a named texture of that
 * size, leaving the pixel data unread. Decode tries the PNG reader first and the JPEG reader
 * second. Both answer an empty optional whether the bytes belong to another format or break off
 * too soon, so the caller can't tell these cases apart.
 */
#include "backend/DownloadedImage.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/Texture.h"

namespace backend {
namespace {

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The caller must have checked that `at + count` lies within the bytes. Bytes 01 2C give (0x01 <<
// 8) | 0x2C = 300. The cast to unsigned char keeps a byte above 0x7F from spreading its sign into
// the higher bits.
std::uint32_t ReadBigEndian(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::optional<Size> PngSize(std::string_view bytes) {
    constexpr std::string_view k_signature("\x89PNG\r\n\x1a\n", 8);
    // Signature, then the IHDR chunk's length and type, width and height.
    if (bytes.size() < 24 || bytes.substr(0, 8) != k_signature || bytes.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    // Width fills bytes 16 to 19 and height bytes 20 to 23, hence the minimum of 24 bytes tested
    // above.
    return Size{ReadBigEndian(bytes, 16, 4), ReadBigEndian(bytes, 20, 4)};
}

// C4, C8 and CC lie inside the frame header range but do not start a frame, so their segments are
// skipped like any other.
bool IsFrameHeader(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks from segment to segment until a frame header turns up, so metadata of any length may come
// before it.
std::optional<Size> JpegSize(std::string_view bytes) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8) {
        return std::nullopt;
    }
    std::size_t at = 2;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) {
            return std::nullopt;
        }
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
            ++at;  // fill bytes
        }
        if (at >= bytes.size()) {
            return std::nullopt;
        }
        const auto marker = static_cast<unsigned char>(bytes[at]);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++at;  // markers without a segment
            continue;
        }
        // The start of the scan or the end of the image before any frame header.
        if (marker == 0xDA || marker == 0xD9 || at + 2 >= bytes.size()) {
            return std::nullopt;
        }
        // The length counts its own two bytes but not the marker, so a value below 2 is damage.
        const std::uint32_t length = ReadBigEndian(bytes, at + 1, 2);
        if (length < 2) {
            return std::nullopt;
        }
        if (IsFrameHeader(marker)) {
            // Length, precision, height, width.
            if (length < 7 || at + 8 > bytes.size()) {
                return std::nullopt;
            }
            // From the marker at `at`, the height is at +4 and the width at +6: height comes
            // first, the reverse of PNG.
            return Size{ReadBigEndian(bytes, at + 6, 2), ReadBigEndian(bytes, at + 4, 2)};
        }
        // A marker at 3 with length 16 leads to 3 + 1 + 16 = 20, where the next 0xFF must be.
        at += 1 + length;
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<engine::Texture> DownloadedImage::Decode(std::string name, std::string_view bytes) {
    std::optional<Size> size = PngSize(bytes);
    if (!size) {
        size = JpegSize(bytes);
    }
    // Texture sides are ints, while a PNG header can name up to 4294967295, which the casts below
    // would turn negative.
    constexpr auto k_maxSide = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    if (!size || size->width == 0 || size->height == 0 || size->width > k_maxSide || size->height > k_maxSide) {
        return nullptr;
    }
    return std::make_shared<engine::Texture>(std::move(name), static_cast<int>(size->width),
                                             static_cast<int>(size->height));
}

}  // namespace backend
