#pragma once

#include <any>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

// An object's hash: the MD5 digest of its record-stream serialisation (the
// login record file's format, the one object graph our writer serialises),
// upper-case hexadecimal, two digits per byte. No flow of the game uses it.
class MD5HashGenerator {
public:
    // `object` holds a backend::LoginData (or a pointer to one). An empty
    // object (or a null pointer) throws std::invalid_argument "Null as parameter
    // is not allowed"; an object the writer cannot serialise logs the failure and
    // "Hash has not been generated." and answers nothing. Should judging the object's
    // type fail, std::runtime_error "Could not definitly decide if object is
    // serializable. Message:" and the reason is thrown.
    static std::optional<std::string> GenerateKey(const std::any& object);

    // The digest of raw bytes, same form.
    static std::string Md5Hex(std::string_view bytes);

private:
    static inline std::mutex locker;
};

}  // namespace backend
