/*
 * Gives the game code one shared, read-only list of strings per sound event, such as orb moves,
 * creature actions, chests and buttons. It holds data alone: which string of a list gets played is
 * decided by the code that reads it.
 */
#pragma once

#include <string>
#include <vector>

namespace shell {

// One sound's variants: resource paths, one of which is played.
using SoundKeyList = std::vector<std::string>;

// The sounds the screens and the battle play, by key; the paths are those of
// the game's audio assets.
struct SoundsDictionary {
    // A static std::vector member that is not inline gets its value outside the struct, so a new
    // key needs a declaration here and exactly one definition in a source file.
    static const SoundKeyList SWAP_ORB;
    static const SoundKeyList UNSWAP_ORB;
    static const SoundKeyList COLLECT_ORB;
    static const SoundKeyList COLLECT_ORB_UP;
    static const SoundKeyList NOCOLLECT_ORB;
    static const SoundKeyList LAND_ORB;
    static const SoundKeyList CREATE_CROSS;
    static const SoundKeyList CREATE_BOMB;
    static const SoundKeyList EXPLODE_CROSS;
    static const SoundKeyList EXPLODE_BOMB;
    static const SoundKeyList ENTER_CINEMATIC;
    static const SoundKeyList ULTI_RED;
    static const SoundKeyList ULTI_GREEN;
    static const SoundKeyList ULTI_BLUE;
    static const SoundKeyList ULTI_YELLOW;
    static const SoundKeyList ULTI_PURPLE;
    static const SoundKeyList JINGLE_WIN;
    static const SoundKeyList JINGLE_LOSE;
    static const SoundKeyList NOTIFICATION_BUBBLE_APPEARS;
    static const SoundKeyList REMOVE_CREATURE;
    static const SoundKeyList ADD_CREATURE;
    static const SoundKeyList FEED_CREATURE;
    static const SoundKeyList ENTER_WORLD;
    static const SoundKeyList STAR_EFFECT;
    static const SoundKeyList OPEN_CHEST_EFFECT;
    static const SoundKeyList OPEN_CHEST_BUTTON;
    static const SoundKeyList BUY_BUTTON;
    static const SoundKeyList HATCH_BUTTON;
    static const SoundKeyList EGG_OPEN;
    static const SoundKeyList BOTTOM_BAR_CLICKS;
    static const SoundKeyList KO_COMMON_CLICK;
    static const SoundKeyList OK_COMMON_CLICK;
    static const SoundKeyList ACCUMULATOR_CHARGE_X4;
    // A separate member from COLLECT_ORB_UP; the names differ by one letter, so check which one a
    // caller means.
    static const SoundKeyList COLLECT_ORBS_UP;
};

}  // namespace shell
