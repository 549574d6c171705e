/*
 * Tests how a RouteTable picks a handler for a method and path, and how UrlForm decodes a form
 * body. Both tests walk a table of rows in which a null tag or an empty optional stands for the
 * expected refusal.
 */
#include "devbackend/RouteTable.h"

#include <gtest/gtest.h>

#include "devbackend/UrlForm.h"

namespace devbackend {
namespace {

TEST(RouteTable, MatchesLiteralsBeforePatternsAndCapturesParts) {
    RouteTable routes;
    const auto answer = [](std::string tag) {
        return [tag](const ServerRequest&) { return ServerResponse::Text(tag); };
    };
    // Added before the literal route that it also matches, so the literal cannot win by order of
    // registration.
    routes.Add("GET", "/{lang}.json", answer("texts"));
    routes.Add("GET", "/props.json", answer("literal"));
    routes.Add("GET", "/version/{version}", answer("gateway"));

    struct Row {
        const char* path;
        const char* tag;  // nullptr: no route
        // The expected captured part; when empty, the captures are not checked.
        const char* parameter;
    };
    const Row rows[] = {
        {"/en.json", "texts", "en"},
        {"/props.json", "literal", ""},
        {"/.json", nullptr, ""},  // a part is never empty
        {"/a/en.json", nullptr, ""},
        {"/version/1.2.3", "gateway", "1.2.3"},
        {"/version/", nullptr, ""},
        {"/version/1/2", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const RouteTable::Match match = routes.Find("GET", row.path);
        if (row.tag == nullptr) {
            EXPECT_EQ(match.handler, nullptr);
            continue;
        }
        ASSERT_NE(match.handler, nullptr);
        // Each handler answers its own tag, so the body tells which route was found.
        EXPECT_EQ((*match.handler)({}).body, row.tag);
        if (*row.parameter != '\0') {
            ASSERT_EQ(match.parameters.size(), 1u);
            EXPECT_EQ(match.parameters.begin()->second, row.parameter);
        }
    }
    const RouteTable::Match post = routes.Find("POST", "/en.json");
    EXPECT_EQ(post.handler, nullptr);
    // Tells a known path asked with the wrong method from an unknown path.
    EXPECT_TRUE(post.otherMethod);
}

TEST(UrlForm, DecodesStrictly) {
    struct Row {
        const char* body;
        std::optional<Fields> fields;
    };
    // An escape is decoded after the split at "&", so %26 becomes part of c's value and starts no
    // new field. A name without "=" gets an empty value, while a "%" without two hex digits
    // refuses the whole body.
    const Row rows[] = {
        {"", Fields{}},
        {"a=1&b=x+y&c=%C3%A9%26", Fields{{"a", "1"}, {"b", "x y"}, {"c", "é&"}}},
        {"a=&b", Fields{{"a", ""}, {"b", ""}}},
        {"a=%4", std::nullopt},
        {"a=%G1", std::nullopt},
        {"%=1", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        EXPECT_EQ(UrlForm::Decode(row.body), row.fields);
    }
}

}  // namespace
}  // namespace devbackend
