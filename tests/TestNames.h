#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>

namespace testnames {

// A gtest name from a row's free text: letters and digits kept, every other run of
// characters one underscore, none at either end ("hold time 0.1" gives "hold_time_0_1").
inline std::string Sanitised(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && std::isalnum(byte)) {
            if (gap && !name.empty()) name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "Unnamed" : name;
}

// A number as a name part: its shortest text, sanitised ("0.5625" gives "0_5625", "-2"
// gives "Minus2").
inline std::string NumberName(double value) {
    std::ostringstream text;
    text << (value < 0 ? -value : value);
    return (value < 0 ? "Minus" : "") + Sanitised(text.str());
}

// The name generator (the fourth argument of INSTANTIATE_TEST_SUITE_P) for rows that
// carry a `name`.
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return Sanitised(info.param.name);
    }
};

}  // namespace testnames
