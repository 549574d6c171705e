#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace modes {

// Operations several game modes share. Stateless; main thread.
class Helper {
public:
    // Whether the application's version is lower than a mail's version, both dotted texts
    // of decimal whole numbers ("1.3.0"). Positions both texts have are compared from the
    // first; the first that differs decides (1.10 is above 1.9). Equal common positions,
    // and positions only the longer text has, give false. A position that is not a decimal
    // whole number (empty, signed, letters, too large) ends the comparison with false.
    static bool IsLowerVersion(std::string_view mailVersion, std::string_view appVersion);

    // The decimal digits in groups of three from the right, one blank between groups:
    // 1234567 gives "1 234 567", 0 gives "0". A negative value gets "-" before the
    // grouped digits ("-1 234"), down to the lowest 32-bit value.
    static std::string AddSpaceForThousands(std::int32_t value);
};

} // namespace modes
