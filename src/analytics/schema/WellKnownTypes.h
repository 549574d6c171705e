#pragma once

#include "analytics/schema/SchemaMessage.h"

#include <cstdint>
#include <string>
#include <string_view>

// The three general-purpose messages the schema borrows: a point in time, a span of time and
// an embedded message of any type. Both time messages are objects with Seconds then Nanos.
namespace analytics {

struct Timestamp {
    std::int64_t Seconds = 0; // Unix seconds
    std::int32_t Nanos = 0;   // 0 to 999999999 past Seconds

    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"seconds">(&Timestamp::Seconds),
            Field<"nanos">(&Timestamp::Nanos),
        };
    }

    bool operator==(const Timestamp&) const = default;
};

struct Duration {
    std::int64_t Seconds = 0;
    std::int32_t Nanos = 0; // same sign as Seconds

    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"seconds">(&Duration::Seconds),
            Field<"nanos">(&Duration::Nanos),
        };
    }

    bool operator==(const Duration&) const = default;
};

// The bytes of Value are written in base64, the usual form of bytes in JSON, so arbitrary
// bytes never reach the text raw. No message the game fills holds one.
struct Any {
    std::string TypeUrl;
    std::string Value; // bytes

    static std::string ValueInBase64(const Any& any);

    static constexpr auto JsonMembers() {
        return std::tuple{
            Field<"type_url">(&Any::TypeUrl),
            json::Derived("Value", &Any::ValueInBase64), // the property name of field "value"
        };
    }

    bool operator==(const Any&) const = default;
};

}  // namespace analytics
