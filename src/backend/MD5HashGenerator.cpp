#include "backend/MD5HashGenerator.h"

#include <openssl/evp.h>

#include <stdexcept>
#include <typeinfo>

#include "backend/LoginData.h"
#include "backend/LoginDataFormat.h"
#include "logging/Logger.h"

namespace backend {

std::string MD5HashGenerator::Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 digest failed");
    }
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(k_hex[digest[i] >> 4]);
        text.push_back(k_hex[digest[i] & 0x0F]);
    }
    return text;
}

namespace {

// The record an object holds in one of the forms the record writer takes (a value or a
// pointer), or null when it holds something else. A null pointer, or no object at
// all, is an argument error.
const LoginData* HeldRecord(const std::any& object) {
    if (!object.has_value() || object.type() == typeid(std::nullptr_t)) {
        throw std::invalid_argument("Null as parameter is not allowed");
    }
    const LoginData* record = nullptr;
    if (const auto* pointer = std::any_cast<const LoginData*>(&object)) {
        record = *pointer;
    } else if (const auto* mutablePointer = std::any_cast<LoginData*>(&object)) {
        record = *mutablePointer;
    } else {
        return std::any_cast<LoginData>(&object);
    }
    if (record == nullptr) {
        throw std::invalid_argument("Null as parameter is not allowed");
    }
    return record;
}

}  // namespace

std::optional<std::string> MD5HashGenerator::GenerateKey(const std::any& object) {
    const LoginData* record = nullptr;
    try {
        record = HeldRecord(object);
    } catch (const std::invalid_argument&) {
        throw;
    } catch (const std::exception& error) {
        // Nothing of today's type check throws; should it ever, the caller learns that
        // the object was not even judged, which differs from one that cannot be written.
        throw std::runtime_error(std::string("Could not definitly decide if object is serializable. Message:") +
                                 error.what());
    }
    std::string bytes;
    {
        const std::lock_guard<std::mutex> lock(locker);
        try {
            if (record == nullptr) {
                throw std::runtime_error(std::string("Type '") + object.type().name() +
                                         "' is not marked as serializable.");
            }
            bytes = LoginDataFormat::Encode(*record);
        } catch (const std::exception& exception) {
            logging::Logger::Instance().Error(std::string("Error occured during serialization. Message: ") +
                                              exception.what());
        }
    }
    if (bytes.empty()) {
        logging::Logger::Instance().Error("Hash has not been generated.");
        return std::nullopt;
    }
    return Md5Hex(bytes);
}

}  // namespace backend
