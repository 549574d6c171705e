#pragma once

#include "board/rules/OrbType.h"

namespace engine {
class GameObject;
}

namespace board {

// The special orbs' sounds, played by the board while its sound-effect switch
// is on: one when a special is made, one when its effect explodes.
struct SpecialSounds {
    // CREATE_CROSS for a cross, CREATE_BOMB for a colour bomb; nothing otherwise.
    static void PlayCreate(OrbType orbType);
    // Told apart by the effect object's name: EXPLODE_CROSS for one whose name
    // holds "Special_Cross", EXPLODE_BOMB for "Colorbomb"; nothing otherwise.
    static void PlayExplode(const engine::GameObject& effect);
};

}  // namespace board
