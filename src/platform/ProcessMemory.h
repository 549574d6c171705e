#pragma once

namespace platform {

// How this process takes memory from the system. Called once at the top of main, before
// anything large is allocated, by the game and by whatever measures the game's start.
void ConfigureProcessMemory();

}  // namespace platform
