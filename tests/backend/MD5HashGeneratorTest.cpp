/*
 * Pins the key of a login record to the MD5 hex of its encoded form, so equal records share a key
 * and a changed email gives another. Null input throws, while a value of an unknown type yields no
 * key and exactly two log lines.
 */
#include "backend/MD5HashGenerator.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "backend/LoginData.h"
#include "backend/LoginDataFormat.h"
#include "logging/Logger.h"

namespace backend {
namespace {

TEST(MD5HashGenerator, HashesTheLoginRecordsSerialisation) {
    EXPECT_EQ(MD5HashGenerator::Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");

    LoginData record;
    record.Email = "guest@example.test";
    record.LoggedType = LoggedType::AsGuest;
    const std::optional<std::string> key = MD5HashGenerator::GenerateKey(record);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, MD5HashGenerator::Md5Hex(LoginDataFormat::Encode(record)));
    // The pointer form has to hash the record pointed to, not the address, or the two forms would
    // give different keys.
    EXPECT_EQ(MD5HashGenerator::GenerateKey(static_cast<const LoginData*>(&record)), key);

    record.Email = "other@example.test";
    EXPECT_NE(MD5HashGenerator::GenerateKey(record), key);
}

TEST(MD5HashGenerator, RefusesNullAndWhatItCannotSerialise) {
    // The second any does hold a value, a null record pointer, so testing for an empty any alone
    // would miss it.
    for (const std::any& missing : {std::any(), std::any(static_cast<const LoginData*>(nullptr))}) {
        try {
            MD5HashGenerator::GenerateKey(missing);
            ADD_FAILURE() << "no argument error";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Null as parameter is not allowed");
        }
    }

    logging::ScopedLogCapture log;
    EXPECT_EQ(MD5HashGenerator::GenerateKey(std::any(42)), std::nullopt);
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("Error occured during serialization. Message: ", 0), 0u);
    EXPECT_EQ(texts[1], "Hash has not been generated.");
}

}  // namespace
}  // namespace backend
