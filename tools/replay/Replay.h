#pragma once

#include "ReplayFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace data {
struct GameTables;
}

namespace replay {

struct ReplayOptions {
    // Both sides played by the bot; the file's moves are not read.
    bool botVsBot = false;
    // Seeds the board generator, the PvE source and the bots' generators.
    std::optional<std::int32_t> seed;
    // A bot-versus-bot match that has not ended by then stops.
    std::int32_t maxBotMoves = 1000;
};

struct ReplayRun {
    std::optional<ReplayOutput> output; // none on error
    std::string error;
};

// Plays a file's match through the game rules and answers its history and result. The
// file is outside input: a bad match or move is an error naming it, never a crash.
ReplayRun RunReplay(const ReplayFile& file, const ReplayOptions& options, std::shared_ptr<const data::GameTables> tables);

} // namespace replay
