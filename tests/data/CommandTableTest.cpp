/*
 * Pins down the table that maps command names to kinds, and through the kind to an endpoint. The
 * table is also compared with ProfileResolver's rules, so that adding a command in one place and
 * not in the other is noticed.
 */
#include "data/CommandTable.h"

#include "data/ProfileResolver.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace data {
namespace {

// insert(...).second is false for a name already seen. Finding each name again must give its own
// kind, which a duplicate with another kind would break.
TEST(CommandTable, NamesAreUniqueAndFoundExactly) {
    std::set<std::string_view> names;
    for (const CommandInfo& command : CommandTable::All()) {
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
        EXPECT_EQ(CommandTable::Find(command.name), command.kind) << command.name;
    }
    // Lookup is case-sensitive, and an unknown name gives nullopt instead of a default kind.
    EXPECT_EQ(CommandTable::Find("hatchegg"), std::nullopt);
    EXPECT_EQ(CommandTable::Find("CheckRedisPetitions"), std::nullopt); // a direct request, not queued
    EXPECT_EQ(CommandTable::Find("FeedAlien"), CommandKind::Mirrored);
    EXPECT_EQ(CommandTable::Find("GetNewMissions"), CommandKind::ServerDecided);
    EXPECT_EQ(CommandTable::Find("UpdateRelationship"), CommandKind::Friends);
    EXPECT_EQ(CommandTable::Find("notify-payment"), CommandKind::Purchase);
}

// Every command the client applies locally has its rule, and the only other rule is the
// cheat "AddDNA", which the panel sends for the backend to decide.
TEST(CommandTable, LocalKindsAreExactlyTheCommandsWithARule) {
    // Walks the table, so a rule whose name is not in the table would go unnoticed here.
    for (const CommandInfo& command : CommandTable::All()) {
        const bool local = command.kind == CommandKind::Mirrored || command.kind == CommandKind::Local;
        const bool hasRule = ProfileResolver::FindRule(command.name) != nullptr;
        EXPECT_EQ(hasRule, local || command.name == "AddDNA") << command.name;
    }
    EXPECT_EQ(ProfileResolver::FindRule("NoSuchRule"), nullptr);
}

// Mirrored and ServerDecided share an endpoint; the kinds differ in whether the client has a rule
// to apply.
TEST(CommandTable, EndpointOfEachKind) {
    EXPECT_EQ(CommandTable::Endpoint(CommandKind::Mirrored), "/v1/command");
    EXPECT_EQ(CommandTable::Endpoint(CommandKind::ServerDecided), "/v1/command");
    EXPECT_EQ(CommandTable::Endpoint(CommandKind::Friends), "/v1/friends");
    EXPECT_EQ(CommandTable::Endpoint(CommandKind::Purchase), "/v1/purchase-command");
    EXPECT_EQ(CommandTable::Endpoint(CommandKind::Local), "");
}

} // namespace
} // namespace data
