#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "backend/LoginData.h"

namespace backend {

struct LoginDataDecodeResult {
    // Absent when the bytes are not a login record.
    std::optional<LoginData> record;
    // Empty on success; says what is wrong and at which byte otherwise.
    std::string error;
    // The file carried at least one secret in clear (as every older file does).
    bool secretsInClear = false;
};

// The login record file ("loginData.save"): one object graph in the record-stream
// binary format of the original client's object serializer, so that files
// written by earlier versions stay readable.
//
// The reader accepts exactly the records this file holds: the stream header, the
// library, the "LoginData" class and its nested "LoggedType", the notification
// map, its comparer, its pair array with the pair and "LocalNotificationInfo"
// records, text objects, member references and nulls, and the end record.
// Anything else, a length beyond the bytes left, an id used twice, or a reference
// to an object that is not there, fails the whole read. Members of "LoginData"
// are matched by name; unknown ones of primitive or text kind are skipped.
class LoginDataFormat {
public:
    // The record without its secrets: those members are written absent.
    static std::string Encode(const LoginData& record);
    static LoginDataDecodeResult Decode(std::string_view bytes);
};

}  // namespace backend
