#pragma once

#include "data/AlienConfig.h"
#include "data/OwnedSpeciesLevels.h"
#include "data/Specie.h"
#include "data/SpriteAtlas.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

struct GameTables;

// The species catalogue: every species of one loaded set of game tables, by species
// name (the name of its first stage). It is built inside the load of its tables and
// shares their lifetime: a Specie handed out keeps the whole set alive, so a screen
// or a running battle keeps its species after the tables are reloaded.
class SpeciesManager {
public:
    // The catalogue of the current tables (empty before the first load).
    static std::shared_ptr<const SpeciesManager> Instance();

    // Where the owned levels and the sprite atlases come from. Process-wide; either may be
    // null (no profile yet, no presentation in a headless run).
    static void SetOwnedSpeciesLevels(std::shared_ptr<const OwnedSpeciesLevels> source);
    static void SetSpriteAtlas(std::shared_ptr<const SpriteAtlas> atlas);

    // Throws TablesError for a name that is not a species name.
    std::shared_ptr<const Specie> GetSpecie(std::string_view specieName) const;
    bool SpecieExists(std::string_view specieName) const;
    // The stage that applies at a 0-based level, as a copy. Throws TablesError for an
    // unknown species.
    AlienConfig GetAlienConfig(std::string_view specieName, int level) const;
    // 1 to 3 for a species owned by the current profile; -1 when the species is unknown
    // or not owned (or no owned levels are registered).
    int GetEvolutionPhase(std::string_view specieName) const;
    // The same for a known owned level; -1 for an unknown species or no level.
    int GetEvolutionPhase(std::string_view specieName, std::optional<int> ownedLevel) const;
    // The stage with that creature name; an unknown stage name is logged and answers the
    // first stage. Throws TablesError for an unknown species.
    AlienConfig GetAlienConfigByName(std::string_view specieName, std::string_view stageName) const;
    // Every species name in table order.
    std::vector<std::string> GetAllSpeciesNames() const;

    // The pose sprite of that name in "ATLAS_Poses"; empty when absent.
    SpriteHandle GetSpriteFromAtlas(std::string_view name) const;
    // The bubble sprite of a creature name in "ATLAS_Bubbles" (the level is not used).
    // Throws TablesError for a name without a bubble entry.
    SpriteHandle GetAlienBubble(std::string_view specieName, int level) const;

    // The species' sound stem for "attack", "celebration" or "defeat" (exact texts);
    // empty for any other action. Throws TablesError for an unknown species.
    std::string GetRace(std::string_view specieName, std::string_view action) const;
    // The sound suffix of an evolution phase ("_03_Young" for "attack" at phase 2,
    // "_04_Young" for other sounds, ...); phase -1 asks GetEvolutionPhase first.
    std::string GetEvolutionSoundSubstring(std::string_view specieName, std::string_view soundType,
                                           int evolutionPhase) const;

    std::size_t Count() const { return m_index.size(); }

    SpeciesManager() = default; // empty; filled by the load of its tables
    SpeciesManager(const SpeciesManager&) = delete;
    SpeciesManager& operator=(const SpeciesManager&) = delete;

private:
    friend class PropsData;

    // Indexes the owner's species list; answers the first duplicate name, if any.
    std::optional<std::string> Build(const std::shared_ptr<const GameTables>& owner);
    const Specie* Find(std::string_view specieName) const;
    const Specie& Require(std::string_view specieName) const;

    std::weak_ptr<const GameTables> m_owner;
    const std::vector<Specie>* m_list = nullptr;
    std::map<std::string, std::size_t, std::less<>> m_index; // species name to position in the list
};

} // namespace data
