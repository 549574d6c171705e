/*
 * Computes SHA-256 digests incrementally, and keyed HMAC digests on top of them. Update cuts input
 * of arbitrary length into 64-byte blocks and holds back an incomplete tail in the buffer;
 * Compress folds each full block into the eight-word state; Final pads the tail, compresses it and
 * writes the state out as bytes. Splitting the input differently across Update calls does not
 * change the digest. Final leaves the padded state behind, so an object serves one message, and
 * the static helpers build a new one for each hash.
 */
#include "platform/Sha256.h"

#include <bit>
#include <cstring>

namespace platform {

namespace {

constexpr std::array<std::uint32_t, 64> k_rounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::array<std::uint32_t, 8> k_initialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Reads the first byte as the highest, whatever the host's byte order: 01 02 03 04 gives
// 0x01020304. Each byte is widened before shifting so that a high bit never lands in a signed
// int's sign.
std::uint32_t LoadBigEndian(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

}  // namespace

Sha256::Sha256() : m_state(k_initialState) {}

// Reads exactly 64 bytes from `block`, which needs no alignment because words are assembled
// bytewise. Sums wrap modulo 2^32, as the algorithm requires.
void Sha256::Compress(const std::uint8_t* block) {
    std::array<std::uint32_t, 64> w;
    for (std::size_t i = 0; i < 16; ++i) w[i] = LoadBigEndian(block + 4 * i);
    for (std::size_t i = 16; i < 64; ++i) {
        const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // Working copies: m_state must keep its old values until the rounds end, since they are added
    // back below.
    auto [a, b, c, d, e, f, g, h] = m_state;
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint32_t t1 =
            h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) + k_rounds[i] + w[i];
        const std::uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> added = {a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < 8; ++i) m_state[i] += added[i];
}

void Sha256::Update(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t left = bytes.size();
    m_length += left;
    if (m_buffered > 0) {
        // Top up the held tail first, or bytes would be hashed out of order. With 60 held and 10
        // given, 4 complete the block and 6 remain.
        const std::size_t taken = std::min(left, k_blockSize - m_buffered);
        std::memcpy(m_buffer.data() + m_buffered, data, taken);
        m_buffered += taken;
        data += taken;
        left -= taken;
        // Still incomplete: returning here keeps m_buffered from being overwritten with `left`,
        // now 0, at the end.
        if (m_buffered < k_blockSize) return;
        Compress(m_buffer.data());
        m_buffered = 0;
    }
    // Whole blocks are compressed straight from the caller's memory, without passing through the
    // buffer.
    for (; left >= k_blockSize; data += k_blockSize, left -= k_blockSize) Compress(data);
    if (left > 0) std::memcpy(m_buffer.data(), data, left);
    m_buffered = left;
}

Sha256::Digest Sha256::Final() {
    // Taken before padding, which must not count towards the message length.
    const std::uint64_t bits = m_length * 8;
    // A one bit, zeros up to 56 bytes into a block, then the length in bits.
    m_buffer[m_buffered++] = 0x80;
    // The length needs the last 8 bytes. With 55 bytes held the marker makes 56 and it fits; with
    // 56 it makes 57, so an extra block is compressed.
    if (m_buffered > k_blockSize - 8) {
        std::memset(m_buffer.data() + m_buffered, 0, k_blockSize - m_buffered);
        Compress(m_buffer.data());
        m_buffered = 0;
    }
    std::memset(m_buffer.data() + m_buffered, 0, k_blockSize - 8 - m_buffered);
    // Big-endian length: a 3-byte message has 24 bits, so byte 63 becomes 0x18 and bytes 56 to 62
    // stay 0.
    for (std::size_t i = 0; i < 8; ++i) m_buffer[k_blockSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Compress(m_buffer.data());
    Digest digest;
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(m_state[i] >> (24 - 8 * j));
    }
    return digest;
}

Sha256::Digest Sha256::Of(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.Final();
}

Sha256::Digest Sha256::Hmac(std::string_view key, std::string_view message) {
    std::array<std::uint8_t, k_blockSize> block{};
    // A key of exactly 64 bytes is used as it is; a longer one is replaced by its 32-byte digest.
    // Either way the rest of the block stays zero.
    if (key.size() > k_blockSize) {
        const Digest hashed = Of(key);
        std::memcpy(block.data(), hashed.data(), hashed.size());
    } else {
        std::memcpy(block.data(), key.data(), key.size());
    }
    const auto padded = [&block](std::uint8_t pad) {
        std::array<char, k_blockSize> out;
        for (std::size_t i = 0; i < k_blockSize; ++i) out[i] = static_cast<char>(block[i] ^ pad);
        return out;
    };
    const std::array<char, k_blockSize> inner = padded(0x36);
    const std::array<char, k_blockSize> outer = padded(0x5c);
    Sha256 first;
    first.Update({inner.data(), inner.size()});
    first.Update(message);
    const Digest innerDigest = first.Final();
    // The outer hash covers the inner digest, not the message, so the message is read only once.
    Sha256 second;
    second.Update({outer.data(), outer.size()});
    second.Update({reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()});
    return second.Final();
}

}  // namespace platform
