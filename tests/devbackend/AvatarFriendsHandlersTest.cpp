/*
 * Calls SetUsernameAvatar on a handler directly, with no server in between, and checks the result
 * and the profile it leaves. A table of rows covers the accepted case and the ones answered KO; a
 * final call covers arguments of the wrong JSON kind, which throw CommandRefused instead.
 */
#include "devbackend/AvatarFriendsHandlers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "devbackend/FixtureTables.h"

namespace devbackend {
namespace {

TEST(AvatarFriendsHandlers, SetUsernameAvatarTakesANicknameAndAListedAvatarOnly) {
    struct Row {
        const char* name;
        std::string arguments;
        bool withTables;
        data::ProfileResolverResult result;
        std::string nickname, avatar;
    };
    // Every KO row expects both starting values back, so a valid nickname beside a refused avatar
    // must not be stored on its own.
    const Row rows[] = {
        {"both given", R"({"nickname":"Quill","avatar":"Embit"})", true, data::ProfileResolverResult::OK, "Quill",
         "Embit"},
        {"an empty nickname", R"({"nickname":"","avatar":"Embit"})", true, data::ProfileResolverResult::KO, "Old",
         "Cindrel"},
        {"no nickname", R"({"avatar":"Embit"})", true, data::ProfileResolverResult::KO, "Old", "Cindrel"},
        {"a species outside the avatar list", R"({"nickname":"Quill","avatar":"Emberhorn"})", true,
         data::ProfileResolverResult::KO, "Old", "Cindrel"},
        {"an empty avatar", R"({"nickname":"Quill","avatar":""})", true, data::ProfileResolverResult::KO, "Old",
         "Cindrel"},
        {"no game tables", R"({"nickname":"Quill","avatar":"Embit"})", false, data::ProfileResolverResult::KO, "Old",
         "Cindrel"},
    };
    FixtureTables fixtures{std::filesystem::path(KARVO_FIXTURES_DIR) / "tables/props.json"};
    const std::shared_ptr<const data::GameTables> tables = fixtures.Current()->tables;
    // Stops early if the fixture has no avatar list, since the rows about listed avatars would
    // then prove nothing.
    ASSERT_TRUE(tables && tables->Avatars.Has());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Tables reach the handler through a callback. A null answer makes the same arguments that
        // succeed in the first row end in KO.
        AvatarFriendsHandlers handlers([&] { return row.withTables ? tables : nullptr; });
        data::ProfileData profile;
        profile.Nickname = "Old";
        profile.Avatar = "Cindrel";
        const std::string userId = "u-1";
        const std::string command = AvatarFriendsHandlers::k_setUsernameAvatar;
        // The context refers to this profile, so the handler's changes can be read from it right
        // after the call.
        CommandEndpoint::Context context{userId, command, row.arguments, 0, profile, true};
        EXPECT_EQ(handlers.SetUsernameAvatar(context).result, row.result);
        EXPECT_EQ(profile.Nickname, row.nickname);
        EXPECT_EQ(profile.Avatar, row.avatar);
    }
    AvatarFriendsHandlers handlers([&] { return tables; });
    data::ProfileData profile;
    const std::string userId = "u-1";
    const std::string command = AvatarFriendsHandlers::k_setUsernameAvatar;
    // Well-formed JSON, but an array where the handler needs an object.
    const std::string unreadable = "[1,2]";
    CommandEndpoint::Context context{userId, command, unreadable, 0, profile, true};
    EXPECT_THROW(handlers.SetUsernameAvatar(context), CommandEndpoint::CommandRefused);
}

}  // namespace
}  // namespace devbackend
