#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "json/Json.h"

namespace data {

// A record of one member, for reading a compact type beside the type it stands in for.
template <class T>
struct OneField {
    T field;
    static constexpr auto JsonMembers() { return std::tuple{json::Member("field", &OneField::field)}; }
};

// Reads one JSON value as the compact type and as the plain one: both read or both fail,
// with the same message, write back the same, and the compact one reads the same from an
// already parsed value too. Both results when they read; none when they failed (alike or not).
template <class Compact, class Plain>
std::optional<std::pair<Compact, Plain>> ReadAlike(const std::string& value) {
    const std::string document = R"({"field":)" + value + "}";
    OneField<Compact> compact;
    OneField<Plain> plain;
    const json::Result compactRead = json::Read(document, compact);
    const json::Result plainRead = json::Read(document, plain);
    EXPECT_EQ(static_cast<bool>(compactRead), static_cast<bool>(plainRead)) << compactRead.Message();
    EXPECT_EQ(compactRead.Message(), plainRead.Message());
    if (!compactRead || !plainRead) return std::nullopt;
    EXPECT_EQ(json::Write(compact), json::Write(plain));

    json::Value tree;
    EXPECT_TRUE(json::Read(document, tree));
    OneField<Compact> fromTree;
    EXPECT_TRUE(json::Read(tree, fromTree));
    EXPECT_EQ(fromTree.field, compact.field);
    return std::pair{std::move(compact.field), std::move(plain.field)};
}

}  // namespace data
