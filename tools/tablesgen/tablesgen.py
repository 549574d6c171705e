#!/usr/bin/env python3
"""Writes a production-sized game-tables document for the load benchmark.

The document has every top-level table the client reads, with the sizes a live
game reaches (hundreds of species with full stat curves, over a thousand levels
across many worlds), compact as the props service sends it. The content is
synthetic but consistent: every level names existing species, every world node
names an existing level, every egg an existing species, and so on. The same
seed always gives the same bytes.

    python3 tools/tablesgen/tablesgen.py -o build/props_production.json
    python3 tools/tablesgen/tablesgen.py --species 600 --worlds 60 -o big.json
    python3 tools/tablesgen/tablesgen.py --scale 4 -o props_4x.json   # 4x species, worlds, quests
"""

import argparse
import json
import random
import sys

ELEMENTS = ["Fire", "Water", "Plant", "Light", "Shadow"]
COLORS = ["red", "blue", "green", "yellow", "purple"]
ULTIS = ["attack_multiplied_area", "attack_multiplied_single", "heal_area", "heal_single"]
SYLLABLES = ["ka", "ro", "vi", "mel", "dra", "th", "xo", "pu", "zen", "lo", "qui", "bar", "sel", "tor", "an", "ix",
             "ul", "fen", "gra", "mo", "ny", "sha", "ter", "wa", "yel", "bo", "cri", "dun", "ev", "hal"]

GAMEPLAY = [
    "k_swapSpeed", "k_fellSpeed", "k_timeToShowSuggestedMatch", "k_attackDuration", "k_ultimateIntroAnimationTime",
    "k_ultimateCinematicTime", "k_ultimateExitAnimationTime", "k_attackOffset", "k_delayBeforeEnemiesChargeAttack",
    "k_showRoundsTextDuration", "k_damageIncreasedMultiplierXTurn", "k_numTurnToIncreaseDamage", "k_delayBetweenUltimateOrbs",
    "k_waitAfterFell", "k_waitAfterSwap", "k_suggestMaxValue", "k_suggestMinValue", "k_suggestDuration", "k_colorBagSize",
    "k_fanfareAnimationDuration", "k_blocksOfFood", "k_AttackStrongTextMaxScale", "k_AttackStrongTextMinScale",
    "k_AttackStrongTextDuration", "k_AttackStrongTextColor", "k_AttackStrongYMovement", "k_AttackWeakTextMaxScale",
    "k_AttackWeakTextMinScale", "k_AttackWeakTextDuration", "k_AttackWeakTextColor", "k_AttackWeakYMovement",
    "k_DamageTextMaxScale", "k_DamageTextMinScale", "k_DamageTextDuration", "k_DamageTextColor", "k_DamageTextYMovement",
    "k_AbsortionTextMaxScale", "k_AbsortionTextMinScale", "k_AbsortionTextDuration", "k_AbsortionTextColor",
    "k_AbsortionTextYMovement", "k_AbsortionTextOffsetX", "k_absorbedOrbsMinTime", "k_absorbedOrbsMaxTime",
    "k_ShootPointOffset", "k_ShootPointOffsetX", "k_ShootPointScale", "k_ShootPointOrbsScale", "k_ShootPointMaxScale",
    "k_ShootPointOrbsToShake", "k_projectileScale", "k_BounceNum", "k_BounceForce", "k_TimePressedToStartFeeding",
    "k_TimeBetweenFeedings", "k_orbsGlowTimeOnMatch", "k_explodeVFXspeed", "k_EvolvePopupTimeToFlash",
    "k_TimeBetweenOrbsAbsorbAndAttack", "k_TimeBetweenAttacks", "k_alienContainerGame", "k_alienContainerPrefight",
    "k_alienContainerSquad", "k_alienContainerInfo", "k_alienContainerPokedex", "k_livesEvery", "k_starsThreshold",
    "k_timeRewardsOnHatchDuplicated", "k_ColorbombExplosionDuration", "k_ColorbombAnimationSpeed", "k_ColorbombWaitToDestroy",
    "k_ColorbombTrailsDuration", "k_CrossBombExplosionDuration", "k_CrossBombCellsExplosion", "k_CollectElementMuliplier",
    "k_CollectDifferentElementMuliplier", "k_orbBounceTime", "k_ShopGemsPriceToShowConfirmationPopup", "k_MetalChestTimer",
    "k_MetalChestMaxAccumulation", "k_DiamondChestTimer", "k_DiamondChestMaxAccumulation", "k_SingleTapDelay",
    "k_RefillEnergyGemsCost", "k_PVPUnlockedAtLevel", "k_screenShakeNormalDuration", "k_screenShakeUltimateDuration",
    "k_screenShakeForce", "k_screenShakeSpeed", "k_secondsPerGem", "k_continueBaseGems", "k_continueMultiplier",
    "k_titanEnergyEvery", "k_maxTitanEnergy", "k_playTitanGemsCost", "k_pvpBucketSize", "k_pvpTicksBeforeBot",
    "k_pvpSecondsPerTurn", "k_tutorialPrefightFeedIntents", "k_tutorialPrefightLastMission", "k_inactivityMaxTime",
    "k_propsCheckerTime", "k_dailyRewardReadyNotification", "k_dailyRewardExpiringNotification", "k_PVPdamageMultiplier",
    "k_PVPhealMultiplier", "k_NumberOfDailyMissions", "k_NumberOfWeeklyMissions", "k_DailyRewardOrder",
    "k_MaxAccelerateEggRewardedAdsPerPeriod", "k_AccelerateEggAmountWithAd", "k_RewardedAdsReloadPeriod",
]
TEXT_PARAMETERS = {"k_AttackStrongTextColor", "k_AttackWeakTextColor", "k_DamageTextColor", "k_AbsortionTextColor"}


def number(text, weight="", percentage=""):
    return {"Number": text, "Weight": weight, "Percentage": percentage}


class Generator:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.names = set()
        self.species = []  # (species key, element index)

    def f(self, low, high, digits=2):
        return round(self.rng.uniform(low, high), digits)

    def name(self):
        while True:
            parts = [self.rng.choice(SYLLABLES) for _ in range(self.rng.randint(2, 4))]
            text = "".join(parts).capitalize()
            if text not in self.names:
                self.names.add(text)
                return text

    def loot_box(self, tier, eggs):
        return {
            "RandomEssencesDistribution": {"Mixed": 1, "MinColors": 1, "MaxColors": 3,
                                           "Weights": {e: str(self.rng.randint(5, 40)) for e in ELEMENTS}},
            "Essences": {"Random": number("%d+%d" % (10 * tier, 5 * tier))},
            "Currencies": {"Food": number("%d+%d" % (300 * tier, 100 * tier)), "Gems": number(str(2 * tier))},
            "Eggs": {k: number("1", "50", "100") for k in eggs},
            "ChestTier": tier,
            "Bonus": 0,
        }

    def aliens(self):
        table = {}
        max_level = self.args.max_level
        for key in range(1, self.args.species + 1):
            element = (key - 1) % 5
            stages = 3 if self.rng.random() < 0.7 else (2 if self.rng.random() < 0.5 else 1)
            base = self.name()
            names = [base] + [self.name() for _ in range(stages - 1)]
            first = self.rng.randint(8, 15)
            second = first + self.rng.randint(8, 15)
            evolutions = []
            for i, stage in enumerate(names):
                evolutions.append({"Name": stage, "Level": [1, first, second][i], "Scale": self.f(0.7, 1.3),
                                   "Offset": self.f(0.0, 0.2), "PokedexOffset": self.f(0.0, 40.0, 1)})
            attack, energy, stars = self.rng.randint(20, 60), self.rng.randint(200, 400), self.rng.randint(1, 5)
            stats = {}
            for level in range(max_level):
                stats[str(level)] = {"Attack": attack + level * (3 + stars), "Energy": energy + level * (18 + 4 * stars),
                                     "Mana": self.rng.randint(6, 14), "UltimatePower": 100 + level * 7,
                                     "EnemyMana": self.rng.randint(8, 18), "Offset": self.f(0.0, 0.15), "Size": self.f(0.9, 1.2)}
            ulti = self.rng.choice(ULTIS)
            table[str(key)] = {
                "Color": COLORS[element], "Evolutions": evolutions,
                "AttackSound": base + "_Attack", "CelebrationSound": base + "_Celebration", "DefeatSound": base + "_Defeat",
                "Ulti": ulti, "Stars": str(stars), "UltiSpeed": "ulti_speed_" + self.rng.choice(["slow", "medium", "fast"]),
                "UltiValue": self.rng.randint(80, 250), "UltiOrbs": self.rng.randint(8, 20),
                "UltiFx": "FX_Ulti_%s_%s" % (ELEMENTS[element], "Heal" if ulti.startswith("heal") else "Attack"),
                "Stats": stats,
            }
            self.species.append((base, element))
        return table

    def enemy(self, level_number, boss):
        species, _ = self.rng.choice(self.species)
        enemy = {"Name": species, "DropsAnEgg": boss and self.rng.random() < 0.3, "StartDamage": 0,
                 "OrbsToDrop": self.rng.randint(1, 6), "Level": min(self.args.max_level - 1, level_number // 20 + self.rng.randint(0, 3)),
                 "DadudErivi": 0, "Every": self.rng.randint(1, 4), "Cabronity": self.f(0.8, 1.5), "Orbs": "", "Eggs": ""}
        if boss:
            enemy["Stats"] = {"Energy": str(1000 + 40 * level_number), "Attack": str(50 + 2 * level_number), "Size": "1.4"}
        return enemy

    def level(self, level_number, last, quest_egg=None):
        rounds = {}
        count = self.rng.randint(2, 4)
        for r in range(1, count + 1):
            rounds[str(r)] = {str(c): self.enemy(level_number, last and r == count and c == 1)
                              for c in range(1, self.rng.randint(1, 3) + 1)}
        loots = {}
        for stars in ("1", "2", "3"):
            s = int(stars)
            loots[stars] = {
                "Base": {"Currencies": {"Food": "%d+%d" % (30 * s + level_number, 20), "Xp": str(5 * s + level_number // 10)},
                         "Essences": {self.rng.choice(ELEMENTS): str(s * 2)}},
                "Bonus": {"Currencies": {"Gems": "%d%%" % (5 * s)}, "Essences": {}},
            }
        level = {"level": rounds, "Colors": {c: 1 for c in COLORS}, "Loots": loots}
        if quest_egg is not None:
            level["questLoot"] = self.loot_box(2, [quest_egg])
        level.update({"power": 100 + 40 * level_number, "Board": "", "Lifes": str(5 + level_number // 200),
                      "chest_tier": str(1 + level_number // 150), "nodeinfo": ["boss"] if last else []})
        if quest_egg is not None and last:
            level["lastnode"] = "boss"
        return level

    def document(self):
        args = self.args
        rng = self.rng
        aliens = self.aliens()
        levels, worlds = {}, {}
        level_number = 1
        for w in range(1, args.worlds + 1):
            nodes = {}
            for n in range(1, args.nodes + 1):
                levels[str(level_number)] = self.level(level_number, n == args.nodes)
                nodes[str(n)] = {"Level": level_number}
                level_number += 1
            worlds[str(w)] = {"Nodes": nodes, "WorldName": "world_%d_name" % w}
        quests_index, quests_definitions = {}, {}
        for q in range(1, args.quests + 1):
            nodes = {}
            for n in range(1, 9):
                key = 10000 + q * 100 + n
                nodes[str(n)] = key
                quests_definitions[str(key)] = self.level(key % 1000, n == 8, quest_egg="egg_" + ELEMENTS[q % 5].lower())
            quests_index["q%d" % q] = nodes
        damage = {}
        beats = {"red": "green", "green": "blue", "blue": "red", "yellow": "purple", "purple": "yellow"}
        for defender in COLORS:
            damage[defender] = {a: ("strong" if beats[a] == defender else "weak" if beats[defender] == a else "normal") for a in COLORS}
        eggs = {e: {} for e in ELEMENTS}
        for species, element in self.species:
            eggs[ELEMENTS[element]][species] = {
                "Buckets": {"Rare": 70.0, "Epic": 25.0, "Legendary": 5.0},
                "LootForDuplicatedCreature": {"Food": rng.randint(200, 900), "Gems": rng.randint(1, 6)},
                "HatchingTime": 600 * rng.randint(1, 48)}
        gameplay = {}
        for name in GAMEPLAY:
            value = "#%06X" % rng.randint(0, 0xFFFFFF) if name in TEXT_PARAMETERS else self.f(0.05, 50.0)
            gameplay[name] = {"Value": value, "Pollo": value}
        shop_items = {}
        for i in range(1, 81):
            shop_items["item_%d" % i] = {"Bonus": rng.randint(0, 30), "Discount": rng.choice([0, 0, 20, 50]),
                                         "CostStore": "karvo.pack.%d" % i if i % 3 == 0 else "", "CostGems": str(10 * i) if i % 3 else "",
                                         "CostMetalKeys": "", "CostDiamondKeys": "", "LootBoxId": "",
                                         "Essences": {}, "Currencies": {"Gems": number(str(50 * i))}, "Eggs": {}}
        offers = {}
        for tab in ("gems", "offers", "food", "chests"):
            offers[tab] = {str(r): {str(s): {"Type": "store", "Item": "item_%d" % rng.randint(1, 80)} for s in range(1, 4)} for r in range(1, 5)}
        popups = []
        for i in range(1, 31):
            popups.append({"popupType": i % 3, "type": "news", "loot": self.loot_box(1, []), "email": "", "versions": ["1.0.0"],
                           "id": "popup_%d" % i, "dateStart": "2024-01-01T00:00:00Z", "dateEnd": "2030-01-01T00:00:00Z", "order": i,
                           "popup": "POPUP_News", "offerIcon": "", "message": "popup_%d_message" % i, "subject": "popup_%d_subject" % i,
                           "bodyTextSize": "28", "bodyImageURL": "", "headerURL": "", "headerScale": 1.0, "headerPosY": 0.0,
                           "headerText": "", "subtittleText": "", "headerMonster": "", "bodyMonster": "", "showMonsterStats": "false",
                           "monsterScale": 1.0, "offerImageURL": "", "shopItemID": "", "openShopTab": "", "openQuest": "", "waitImages": ""})
        return {
            "Aliens": aliens,
            "UpgradeCosts": {str(l): {"Level": l, "OrbsNeeded": 3 * l, "Gold": 100 + 25 * l * l} for l in range(args.max_level)},
            "Defaults": {"Squad": [s for s, _ in self.species[:3]]},
            "Damage": damage,
            "DamageValues": {"strong": 1.5, "normal": 1.0, "weak": 0.5},
            "DamageValuesMana": {"strong": 1.25, "normal": 1.0, "weak": 0.75},
            "PlayerLevels": {str(l): {"Level": l, "XP": 120 * l * l, "MaxLifes": 20 + l // 2, "Loot": {"Gems": 5, "Food": 100 * l}} for l in range(100)},
            "Purchases": {"RefillEnergy": {"itemType": "Energy", "itemAmount": 20, "currencyType": "Gems", "currencyAmount": 30}},
            "Levels": levels,
            "Titans": {str(t): {"Alien": self.species[t][0], "MinsToCome": 720.0, "MinsToEnd": 2880.0, "TitanLives": 1,
                                "Energy": 40000 + 1000 * t, "Attack": 150 + t, "Size": 1.8, "Level": 25,
                                "Loot": self.loot_box(3, ["egg_" + ELEMENTS[t % 5].lower()])} for t in range(1, 21)},
            "Worlds": worlds,
            "Chests": {kind: {str(t): self.loot_box(t, ["egg_" + ELEMENTS[t % 5].lower()]) for t in range(1, 6)} for kind in ("metal", "diamond")},
            "ShopItems": shop_items,
            "ShopOffers": offers,
            "ShopPricePoints": ["karvo.pack.%d" % i for i in range(3, 81, 3)],
            "ShopPrices": {"karvo.pack.%d" % i: "%.2f" % (i / 3 - 0.01) for i in range(3, 81, 3)},
            "Static": {"DiscordUrl": "https://community.example.org/karvo"},
            "Gameplay": gameplay,
            "Nests": {"nest_%d" % n: {"UserLevelToUnlock": 5 * (n - 1), "GemsPrice": 0 if n < 6 else 60, "Priority": 6 - n} for n in range(1, 7)},
            "EggContainers": {e: {"EssenceForHatching": 60 + 10 * i, "SpeedUpPrice": 15 + 5 * i} for i, e in enumerate(ELEMENTS)},
            "Eggs": eggs,
            "EggsAssets": {"egg_" + e.lower(): {"Asset": "EGG_%s_Asset" % e, "Egg": "EGG_" + e} for e in ELEMENTS},
            "Pokedex": {str(i + 1): {"alien": s, "lore": "lore_" + s.lower(), "element": ELEMENTS[e]} for i, (s, e) in enumerate(self.species)},
            "DadudErivi": {str(n): {"Attack": 3.0 * n, "Energy": 4.0 * n} for n in range(1, 11)},
            "QuestsIndex": quests_index,
            "QuestsDefinitions": quests_definitions,
            "QuestsLiveops": [{"id": "quest_%d" % q, "name": "quest_%d" % q, "start": "2024-03-01T00:00:00Z", "end": "2024-03-15T00:00:00Z",
                               "image": "", "icon": "", "text": "quest_%d_text" % q, "background": str(q % 4), "popup": "true", "order": q,
                               "minPlayerLevel": 2, "type": "quest", "difficulty": q % 3, "descriptor": "q%d" % q, "monster": "",
                               "bodyImageUrl": "", "waitImages": ""} for q in range(1, args.quests + 1)],
            "Leagues": {name: {"Goal": 1000 + 200 * i, "Rewards": {str(1050 + 200 * i): "metal/%d" % (i % 5 + 1)}}
                        for i, name in enumerate(["Bronze", "Silver", "Gold", "Platinum", "Diamond", "Master"])},
            "Popups": popups,
            "RepeatableTutorials": {"FeedTutorial": 2, "HatchTutorial": 1},
            "Avatars": [s for s, _ in self.species[:40]],
            "Languages": [{"name": "English", "locale": "en", "id": 0}, {"name": "Español", "locale": "es", "id": 1},
                          {"name": "Français", "locale": "fr", "id": 2}, {"name": "Português", "locale": "pt", "id": 3}],
            "Missions": {str(i): {"Frequency": "daily" if i % 3 else "weekly", "Type": "levelUpMonsters", "Amount": i, "Loot": "",
                                  "Description": "", "Progress": 0, "Claimed": False, "Id": i, "LocizeId": "mission_%d" % i, "ExtraInfo": ""}
                         for i in range(1, 61)},
            "LoadingTips": {"Default": ["tip_%d" % i for i in range(1, 20)], "PVP": ["tip_pvp_%d" % i for i in range(1, 6)]},
            "CurrencyMaterials": {"Gems": "MAT_Currency_Gems", "Food": "MAT_Currency_Food"},
            "Version": "bench-%d" % args.seed,
        }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--output", required=True, help="file to write ('-' for standard output)")
    parser.add_argument("--scale", type=int, default=1,
                        help="multiplies the default species, worlds and quests (4: about 20 MB)")
    parser.add_argument("--species", type=int, help="default 400")
    parser.add_argument("--worlds", type=int, help="default 42")
    parser.add_argument("--nodes", type=int, default=30, help="nodes per world")
    parser.add_argument("--quests", type=int, help="default 30")
    parser.add_argument("--max-level", type=int, default=60, help="creature levels with stats")
    parser.add_argument("--seed", type=int, default=20240301)
    args = parser.parse_args()
    if args.scale < 1:
        parser.error("--scale must be 1 or more")
    for name, default in (("species", 400), ("worlds", 42), ("quests", 30)):
        if getattr(args, name) is None:
            setattr(args, name, default * args.scale)
    text = json.dumps(Generator(args).document(), ensure_ascii=False, separators=(",", ":"))
    if args.output == "-":
        sys.stdout.write(text)
    else:
        with open(args.output, "w", encoding="utf-8") as out:
            out.write(text)


if __name__ == "__main__":
    main()
