/*
 * Defines the resource paths of the sound effects, grouped into one list per game event.
 * SoundService either picks an entry of a list at random or steps through it by index, so entry
 * order matters for lists played in steps. Each path is passed unchanged to the resource loader
 * and also serves as the key of the clip cache and the time gate. The lists are built during
 * static initialization, so static initializers in other source files must not rely on their
 * contents.
 */
#include "shell/SoundsDictionary.h"

namespace shell {

// With a single entry the picker is called with a count of 1, and index 0 is the only result.
const SoundKeyList SoundsDictionary::SWAP_ORB = {
    "Audio/Quobblewick_SFX_GENERIC_01_Swap_drag_orb",
};
const SoundKeyList SoundsDictionary::UNSWAP_ORB = {
    "Audio/Quobblewick_SFX_GENERIC_02_Swap_error",
};
// Three variants, so the picker returns 0, 1 or 2. Each path has its own gate time: variant B can
// sound right after variant A.
const SoundKeyList SoundsDictionary::COLLECT_ORB = {
    "Audio/Quobblewick_SFX_GENERIC_03A_Collect_Orbs_A",
    "Audio/Quobblewick_SFX_GENERIC_03A_Collect_Orbs_B",
    "Audio/Quobblewick_SFX_GENERIC_03A_Collect_Orbs_C",
};
// Not the same list as COLLECT_ORBS_UP at the end, which differs by one letter and has other
// paths. Neither belongs to the group SoundService preloads.
const SoundKeyList SoundsDictionary::COLLECT_ORB_UP = {
    "Audio/Quobblewick_SFX_GENERIC_03B_Collect_Orbs_UP_A",
    "Audio/Quobblewick_SFX_GENERIC_03B_Collect_Orbs_UP_B",
};
const SoundKeyList SoundsDictionary::NOCOLLECT_ORB = {
    "Audio/Quobblewick_SFX_GENERIC_04_Mach3_confirmed_nodamage_A",
    "Audio/Quobblewick_SFX_GENERIC_04_Mach3_confirmed_nodamage_B",
};
const SoundKeyList SoundsDictionary::LAND_ORB = {
    "Audio/Quobblewick_SFX_GENERIC_05_Orbs_falling_hit_A",
    "Audio/Quobblewick_SFX_GENERIC_05_Orbs_falling_hit_B",
    "Audio/Quobblewick_SFX_GENERIC_05_Orbs_falling_hit_C",
};
// The create and explode lists for crosses and bombs are all in the preload group. A path added to
// one of them is cached and freed with the rest, with no change in SoundService.
const SoundKeyList SoundsDictionary::CREATE_CROSS = {
    "Audio/Quobblewick_SFX_GENERIC_06_Cross_Bomb_Created_A",
    "Audio/Quobblewick_SFX_GENERIC_06_Cross_Bomb_Created_B",
    "Audio/Quobblewick_SFX_GENERIC_06_Cross_Bomb_Created_C",
};
const SoundKeyList SoundsDictionary::CREATE_BOMB = {
    "Audio/Quobblewick_SFX_GENERIC_08_Color_Bomb_Creation_A",
    "Audio/Quobblewick_SFX_GENERIC_08_Color_Bomb_Creation_B",
};
const SoundKeyList SoundsDictionary::EXPLODE_CROSS = {
    "Audio/Quobblewick_SFX_GENERIC_07_Cross_Bomb_Explosion_A",
    "Audio/Quobblewick_SFX_GENERIC_07_Cross_Bomb_Explosion_B",
};
const SoundKeyList SoundsDictionary::EXPLODE_BOMB = {
    "Audio/Quobblewick_SFX_GENERIC_09_Color_Bomb_Explosion_A",
    "Audio/Quobblewick_SFX_GENERIC_09_Color_Bomb_Explosion_B",
    "Audio/Quobblewick_SFX_GENERIC_09_Color_Bomb_Explosion_C",
};
// Five variants, indexes 0 to 4. The list is outside the preload group, so its clips are requested
// from the resources when played.
const SoundKeyList SoundsDictionary::ENTER_CINEMATIC = {
    "Audio/Quobblewick_SFX_GENERIC_11_Cinematic_Max_Attack_Enters_A",
    "Audio/Quobblewick_SFX_GENERIC_11_Cinematic_Max_Attack_Enters_B",
    "Audio/Quobblewick_SFX_GENERIC_11_Cinematic_Max_Attack_Enters_C",
    "Audio/Quobblewick_SFX_GENERIC_11_Cinematic_Max_Attack_Enters_D",
    "Audio/Quobblewick_SFX_GENERIC_11_Cinematic_Max_Attack_Enters_E",
};
// The five ULTI lists have the same shape, an A and a B variant, so a random pick is index 0 or 1.
const SoundKeyList SoundsDictionary::ULTI_RED = {
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Fire_A",
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Fire_B",
};
const SoundKeyList SoundsDictionary::ULTI_GREEN = {
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Wind_A",
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Wind_B",
};
const SoundKeyList SoundsDictionary::ULTI_BLUE = {
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Water_A",
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Water_B",
};
const SoundKeyList SoundsDictionary::ULTI_YELLOW = {
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Light_A",
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Light_B",
};
const SoundKeyList SoundsDictionary::ULTI_PURPLE = {
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Dark_A",
    "Audio/Quobblewick_SFX_GENERIC_12_Max_Attack_Dark_B",
};
// The spaces and the "MP3 128k" ending are part of the resource path; changing them here alone
// would make the lookup miss.
const SoundKeyList SoundsDictionary::JINGLE_WIN = {
    "Audio/Quobblewick_MUSIC_WIN_minisong MP3 128k",
};
const SoundKeyList SoundsDictionary::JINGLE_LOSE = {
    "Audio/Quobblewick_MUSIC_LOSE_minisong MP3 128k",
};
// Emptying a list such as this one would silence its event without a warning, because Play ignores
// empty lists.
const SoundKeyList SoundsDictionary::NOTIFICATION_BUBBLE_APPEARS = {
    "Audio/Quobblewick_SFX_GENERIC_30_Notification_Bubble_Appears",
};
const SoundKeyList SoundsDictionary::REMOVE_CREATURE = {
    "Audio/Quobblewick_SFX_GENERIC_29_Remove_Creature",
};
const SoundKeyList SoundsDictionary::ADD_CREATURE = {
    "Audio/Quobblewick_SFX_GENERIC_28_Add_Creature",
};
const SoundKeyList SoundsDictionary::FEED_CREATURE = {
    "Audio/Quobblewick_SFX_GENERIC_27_Feed_Creature_A",
    "Audio/Quobblewick_SFX_GENERIC_27_Feed_Creature_B",
};
// The letter in a path has no bearing on its index: the B file is entry 0 here.
const SoundKeyList SoundsDictionary::ENTER_WORLD = {
    "Audio/Quobblewick_SFX_GENERIC_26_Enter_World_B",
};
const SoundKeyList SoundsDictionary::STAR_EFFECT = {
    "Audio/Quobblewick_SFX_GENERIC_25_Star_Effect",
};
// Shares the number 24 with OPEN_CHEST_BUTTON, but the paths differ, so the two are gated
// separately.
const SoundKeyList SoundsDictionary::OPEN_CHEST_EFFECT = {
    "Audio/Quobblewick_SFX_GENERIC_24_Open_Chest_Effect_A",
    "Audio/Quobblewick_SFX_GENERIC_24_Open_Chest_Effect_B",
};
const SoundKeyList SoundsDictionary::OPEN_CHEST_BUTTON = {
    "Audio/Quobblewick_SFX_GENERIC_24_Open_Chest_Button_A",
    "Audio/Quobblewick_SFX_GENERIC_24_Open_Chest_Button_B",
};
const SoundKeyList SoundsDictionary::BUY_BUTTON = {
    "Audio/Quobblewick_SFX_GENERIC_23_Buy_Button_A",
};
const SoundKeyList SoundsDictionary::HATCH_BUTTON = {
    "Audio/Quobblewick_SFX_GENERIC_22_Hatch_Button_A",
    "Audio/Quobblewick_SFX_GENERIC_22_Hatch_Button_B",
};
const SoundKeyList SoundsDictionary::EGG_OPEN = {
    "Audio/Quobblewick_SFX_GENERIC_21_Egg_Open_effect_A",
    "Audio/Quobblewick_SFX_GENERIC_21_Egg_Open_effect_B",
};
const SoundKeyList SoundsDictionary::BOTTOM_BAR_CLICKS = {
    "Audio/Quobblewick_SFX_GENERIC_20_Bottom_Bar_Clicks",
};
const SoundKeyList SoundsDictionary::KO_COMMON_CLICK = {
    "Audio/Quobblewick_SFX_GENERIC_19_KO_Common_Click_A",
};
const SoundKeyList SoundsDictionary::OK_COMMON_CLICK = {
    "Audio/Quobblewick_SFX_GENERIC_18_OK_Common_Click_B",
};
// Seven entries, indexes 0 to 6, in rising order up to the "max" one. Stepped through with
// PlayCyclically, the list stays on that last entry; a random Play would ignore the order. An
// entry inserted in the middle shifts every later step.
const SoundKeyList SoundsDictionary::ACCUMULATOR_CHARGE_X4 = {
    "Audio/Quobblewick_SFX_GENERIC_13_Accumulator_Charge_x4 v2 A",
    "Audio/Quobblewick_SFX_GENERIC_13_Accumulator_Charge_x4 v2 B",
    "Audio/Quobblewick_SFX_GENERIC_13_Accumulator_Charge_x4 v2 C",
    "Audio/Quobblewick_SFX_GENERIC_13_Accumulator_Charge_x4 v2 D",
    "Audio/Quobblewick_SFX_GENERIC_13_Accumulator_Charge_x4 v2 E",
    "Audio/Quobblewick_SFX_GENERIC_13_Accumulator_Charge_x4 v2 F",
    "Audio/Quobblewick_SFX_GENERIC_13_Accumulator_Charge_x4 v2 G max",
};
// Stepped from index 0, this gives A, B, C, D max and then D max again. If the list were cut to
// three entries, a caller still holding index 3 would hear nothing.
const SoundKeyList SoundsDictionary::COLLECT_ORBS_UP = {
    "Audio/Quobblewick_SFX_GENERIC_03B_Collect_Orbs_UP v2 A",
    "Audio/Quobblewick_SFX_GENERIC_03B_Collect_Orbs_UP v2 B",
    "Audio/Quobblewick_SFX_GENERIC_03B_Collect_Orbs_UP v2 C",
    "Audio/Quobblewick_SFX_GENERIC_03B_Collect_Orbs_UP v2 D max",
};

}  // namespace shell
