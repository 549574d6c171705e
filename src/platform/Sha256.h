#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// SHA-256 and HMAC-SHA-256, for the few digests the client needs before any secure
// connection: deriving the device identifier. Asking the TLS library for them
// initialises its whole algorithm store (megabytes of memory and milliseconds at every
// start) in a run that may never open a secure connection.
class Sha256 {
public:
    static constexpr std::size_t k_digestSize = 32;
    static constexpr std::size_t k_blockSize = 64;
    using Digest = std::array<std::uint8_t, k_digestSize>;

    Sha256();
    void Update(std::string_view bytes);
    // The digest of everything given; the object is spent afterwards.
    Digest Final();

    static Digest Of(std::string_view bytes);
    static Digest Hmac(std::string_view key, std::string_view message);

private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, k_blockSize> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;  // bytes given so far
};

}  // namespace platform
