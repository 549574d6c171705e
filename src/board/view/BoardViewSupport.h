#pragma once

#include <string_view>

#include "shell/SoundsDictionary.h"

namespace board {

// A server-driven tuning value of the board's presentation, read at each use.
// One the tables lack would otherwise stop a routine halfway and leave a move
// unfinished, so it is logged (prefixed by `owner`) and read as `fallback`: 0
// for a duration, which then lasts one frame, 1 for a scale.
float GameplayValue(std::string_view owner, std::string_view name, float fallback);

// Plays one variant of a board sound, only while the player's sound-effect
// switch is on. Gated sounds (the landing) keep one of many orbs landing in a
// frame from drowning the next.
void PlayBoardSound(const shell::SoundKeyList& keys, bool gated = false);

}  // namespace board
