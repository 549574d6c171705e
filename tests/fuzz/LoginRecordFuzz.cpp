// The login record file ("loginData.save"), which older clients wrote and a crash or a
// full disk may have cut short.
#include "FuzzSupport.h"

#include "backend/LoginDataFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const backend::LoginDataDecodeResult decoded = backend::LoginDataFormat::Decode(fuzz::AsText(data, size));
    if (!decoded.record) return 0;
    // The next save writes the record without its secrets; the start after it must find
    // everything else as it was.
    backend::LoginData expected = *decoded.record;
    expected.GuestPassword.reset();
    expected.RefreshToken.reset();
    expected.Token.reset();
    const backend::LoginDataDecodeResult again = backend::LoginDataFormat::Decode(backend::LoginDataFormat::Encode(expected));
    if (!again.record) fuzz::Finding("a decoded login record does not decode after it is written");
    if (!(*again.record == expected)) fuzz::Finding("a decoded login record changes when it is written");
    return 0;
}
