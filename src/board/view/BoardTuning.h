#pragma once

#include <string_view>

#include "shell/SoundsDictionary.h"

namespace board {

// A server-driven value of the Gameplay table, read by name at each use. One
// the tables lack would otherwise stop a routine halfway and leave the move
// unfinished, so it is logged under `owner` and read as `fallback`: 0 for a
// duration (which then lasts one frame) or a count, 1 for a scale or a speed.
float GameplayValue(std::string_view owner, std::string_view name, float fallback);

// Plays a board sound effect, only while the player's sound-effect switch is
// on. `gated` goes through the service's gate, for sounds that many orbs start
// in the same frame. Without a sound service it is logged and nothing plays.
void PlayBoardSound(const shell::SoundKeyList& keys, bool gated);

}  // namespace board
