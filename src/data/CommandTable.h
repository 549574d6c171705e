#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace data {

// How the client handles a command of that name.
enum class CommandKind : std::int32_t {
    Mirrored,      // a local profile rule applied at once, then queued with the profile checksum
    Local,         // a local profile rule the client never sends
    ServerDecided, // only queued; the reply's profile replaces the local one
    Friends,       // only queued, to the friends route
    Purchase,      // a store payment notification, queued without a checksum
};

struct CommandInfo {
    std::string_view name;
    CommandKind kind;
};

// Every command name the client knows, with its kind. The command queue picks its route
// from it, and the development backend answers Mirrored and Local commands by running the
// shared rule of that name (as it may for a server-decided command that also has one,
// such as the cheat "AddDNA": see ProfileResolver::FindRule).
class CommandTable {
public:
    static std::span<const CommandInfo> All();
    // Names are compared exactly.
    static std::optional<CommandKind> Find(std::string_view name);
    // The backend route of a kind: "/v1/command", "/v1/friends" or "/v1/purchase-command";
    // empty for Local, which is never sent.
    static std::string_view Endpoint(CommandKind kind);
};

} // namespace data
