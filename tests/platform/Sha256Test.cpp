/*
 * Checks SHA-256 and HMAC-SHA-256 in three ways: against published digests, with the same message
 * fed in uneven pieces, and against OpenSSL's HMAC over many key and message lengths. The fixed
 * tables compare lower-case hex made by Hex, while the OpenSSL comparison works on raw bytes.
 */
#include "platform/Sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

namespace platform {
namespace {

std::string Hex(const Sha256::Digest& digest) {
    static constexpr char k_digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        // High half first, so the byte 0xE3 becomes "e3".
        text.push_back(k_digits[byte >> 4]);
        text.push_back(k_digits[byte & 0x0F]);
    }
    return text;
}

TEST(Sha256, PublishedVectors) {
    struct Row {
        std::string message;
        const char* digest;
    };
    const Row rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Row& row : rows) {
        // Keeps the million-letter message out of the failure report.
        SCOPED_TRACE(row.message.substr(0, 60));
        EXPECT_EQ(Hex(Sha256::Of(row.message)), row.digest);
        // The same bytes given in uneven pieces.
        Sha256 pieces;
        // Steps run 1, 4, 13, 40, 24 and so on, never above 97, so pieces end at changing places
        // within a block. `at` moves by the old step before the step changes; the other way round,
        // bytes would be skipped. substr shortens the last piece to what is left, and an empty
        // message goes to Final without any Update.
        for (std::size_t at = 0, step = 1; at < row.message.size(); at += step, step = step * 3 % 97 + 1) {
            pieces.Update(std::string_view(row.message).substr(at, step));
        }
        EXPECT_EQ(Hex(pieces.Final()), row.digest);
    }
}

TEST(Sha256, HmacPublishedVectors) {
    struct Row {
        std::string key;
        std::string message;
        const char* mac;
    };
    const Row rows[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // A key longer than a block is hashed first.
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(Hex(Sha256::Hmac(row.key, row.message)), row.mac);
    }
}

// The device identifier must stay what it was when the TLS library computed it: every
// key and message length around the block and padding boundaries agrees with it.
TEST(Sha256, HmacAgreesWithTheTlsLibrary) {
    // A SHA-256 block is 64 bytes and its padding needs at least 9, so 55 bytes still fit in one
    // block and 56 spill into a second. A key of 65 is the shortest that is hashed first.
    for (std::size_t keyLength : {0u, 1u, 32u, 55u, 56u, 63u, 64u, 65u, 120u, 200u}) {
        for (std::size_t messageLength = 0; messageLength <= 130; ++messageLength) {
            std::string key(keyLength, '\0');
            std::string message(messageLength, '\0');
            for (std::size_t i = 0; i < keyLength; ++i) key[i] = static_cast<char>('a' + (i * 7 + keyLength) % 26);
            for (std::size_t i = 0; i < messageLength; ++i) message[i] = static_cast<char>(i * 31 + 5);
            Sha256::Digest expected{};
            unsigned int length = 0;
            // HMAC returns null on failure; stopping there keeps the zeroed `expected` from being
            // compared.
            ASSERT_NE(HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                           reinterpret_cast<const unsigned char*>(message.data()), message.size(), expected.data(),
                           &length),
                      nullptr);
            ASSERT_EQ(length, expected.size());
            ASSERT_EQ(Sha256::Hmac(key, message), expected) << "key " << keyLength << ", message " << messageLength;
        }
    }
}

}  // namespace
}  // namespace platform
