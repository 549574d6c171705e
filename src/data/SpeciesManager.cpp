/*
 * Looks species up by name in the currently published tables and derives configs, phases, sprites
 * and sound names from them. The catalogue lives inside the GameTables it indexes: Build must run
 * before lookups, and Instance then hands out the catalogue while keeping its tables alive. Owned
 * levels and the sprite atlas come from outside, are held process-wide behind one mutex, and so
 * carry over when new tables are published.
 */
#include "data/SpeciesManager.h"

#include "data/CommonData.h"
#include "data/GameTables.h"
#include "data/PropsData.h"
#include "data/TablesError.h"
#include "json/Echo.h"
#include "logging/Logger.h"

#include <mutex>

namespace data {
namespace {

struct Sources {
    std::mutex mutex;
    std::shared_ptr<const OwnedSpeciesLevels> ownedLevels;
    std::shared_ptr<const SpriteAtlas> atlas;
};

Sources& GetSources() {
    static Sources sources;
    return sources;
}

// Copies the pointer under the lock and returns it, so the caller uses the source unlocked and it
// stays alive even if it is replaced meanwhile.
std::shared_ptr<const OwnedSpeciesLevels> OwnedLevels() {
    auto& sources = GetSources();
    std::lock_guard lock(sources.mutex);
    return sources.ownedLevels;
}

std::shared_ptr<const SpriteAtlas> Atlas() {
    auto& sources = GetSources();
    std::lock_guard lock(sources.mutex);
    return sources.atlas;
}

} // namespace

// The aliasing constructor points at the catalogue but owns the whole table set, so a holder keeps
// a consistent set across a reload.
std::shared_ptr<const SpeciesManager> SpeciesManager::Instance() {
    auto tables = PropsData::Instance().Tables();
    return std::shared_ptr<const SpeciesManager>(tables, &tables->Catalogue);
}

void SpeciesManager::SetOwnedSpeciesLevels(std::shared_ptr<const OwnedSpeciesLevels> source) {
    auto& sources = GetSources();
    std::lock_guard lock(sources.mutex);
    sources.ownedLevels = std::move(source);
}

void SpeciesManager::SetSpriteAtlas(std::shared_ptr<const SpriteAtlas> atlas) {
    auto& sources = GetSources();
    std::lock_guard lock(sources.mutex);
    sources.atlas = std::move(atlas);
}

// Returns the first repeated species name, or nothing on success. After a repeat the index is
// incomplete. The list is referenced, not copied, and the index stores positions in it, so Species
// must be final before this call.
std::optional<std::string> SpeciesManager::Build(const std::shared_ptr<const GameTables>& owner) {
    m_owner = owner;
    m_list = &owner->Species;
    m_index.clear();
    for (std::size_t i = 0; i < m_list->size(); ++i) {
        if (!m_index.emplace((*m_list)[i].SpecieName, i).second) return (*m_list)[i].SpecieName;
    }
    return std::nullopt;
}

// Null means unknown; Require is the variant that throws instead.
const Specie* SpeciesManager::Find(std::string_view specieName) const {
    const auto found = m_index.find(specieName);
    return found == m_index.end() ? nullptr : &(*m_list)[found->second];
}

const Specie& SpeciesManager::Require(std::string_view specieName) const {
    const Specie* specie = Find(specieName);
    if (specie == nullptr) throw TablesError("unknown species " + json::Echo(specieName, "with a name"));
    return *specie;
}

// m_owner is locked here instead of being held strongly, since a set owning itself through its
// catalogue would never be freed.
std::shared_ptr<const Specie> SpeciesManager::GetSpecie(std::string_view specieName) const {
    const Specie& specie = Require(specieName);
    // Shares ownership of the whole set, so the species outlives a reload.
    return std::shared_ptr<const Specie>(m_owner.lock(), &specie);
}

bool SpeciesManager::SpecieExists(std::string_view specieName) const { return Find(specieName) != nullptr; }

// Returns a copy, so it stays valid after the tables go. Indexing relies on each species having at
// least one stage.
AlienConfig SpeciesManager::GetAlienConfig(std::string_view specieName, int level) const {
    const Specie& specie = Require(specieName);
    return specie.Evolutions[specie.StageIndexForLevel(level)];
}

// Gives -1 when no level source is set or the species is unknown; the source is asked only about
// known names.
int SpeciesManager::GetEvolutionPhase(std::string_view specieName) const {
    const auto source = OwnedLevels();
    if (!source || !SpecieExists(specieName)) return -1;
    return GetEvolutionPhase(specieName, source->GetOwnedLevel(specieName));
}

// A missing level means not owned and also gives -1, which keeps it distinct from phase 1, the
// result for level 0 with later thresholds above 1.
int SpeciesManager::GetEvolutionPhase(std::string_view specieName, std::optional<int> ownedLevel) const {
    const Specie* specie = Find(specieName);
    if (specie == nullptr || !ownedLevel) return -1;
    return specie->PhaseForLevel(*ownedLevel);
}

// An unknown species throws, but an unknown stage is only logged and falls back to the first
// stage.
AlienConfig SpeciesManager::GetAlienConfigByName(std::string_view specieName, std::string_view stageName) const {
    const Specie& specie = Require(specieName);
    if (const AlienConfig* stage = specie.FindStage(stageName)) return *stage;
    logging::Logger::Instance().Error(
        "THE ALIEN NAME IS NOT FOUND IN THE CONFIG LIST,  CHECK THAT THE NAMES ARE CORRECTLY SET AT THE CONFIGS OR AT "
        "THE ALIEN MODEL");
    return specie.Evolutions.front();
}

std::vector<std::string> SpeciesManager::GetAllSpeciesNames() const {
    std::vector<std::string> names;
    if (m_list == nullptr) return names;
    names.reserve(m_list->size());
    for (const Specie& specie : *m_list) names.push_back(specie.SpecieName);
    return names;
}

// Null when no atlas has been set.
SpriteHandle SpeciesManager::GetSpriteFromAtlas(std::string_view name) const {
    const auto atlas = Atlas();
    return atlas ? atlas->FindSprite("ATLAS_Poses", name) : nullptr;
}

// The name is checked before the atlas, so a species without a bubble entry throws even when no
// atlas is set. The level has no effect.
SpriteHandle SpeciesManager::GetAlienBubble(std::string_view specieName, int /*level*/) const {
    const auto& bubbles = CommonData::AlienBubbleDict();
    const auto found = bubbles.find(specieName);
    if (found == bubbles.end())
        throw TablesError("no bubble sprite for " + json::Echo(specieName, "a species with a name"));
    const auto atlas = Atlas();
    return atlas ? atlas->FindSprite("ATLAS_Bubbles", found->second) : nullptr;
}

// Picks the species' sound for an action; an unrecognised action gives an empty text, while an
// unknown species throws.
std::string SpeciesManager::GetRace(std::string_view specieName, std::string_view action) const {
    const Specie& specie = Require(specieName);
    if (action == "attack") return specie.AttackSound;
    if (action == "celebration") return specie.CelebrationSound;
    if (action == "defeat") return specie.DefeatSound;
    return {};
}

// A phase of -1 asks for the owned phase. If that is -1 too, the adult suffix applies, as for
// phase 3. Any sound type other than "attack" takes the even-numbered suffix: phase 2 with
// "defeat" gives "_04_Young".
std::string SpeciesManager::GetEvolutionSoundSubstring(std::string_view specieName, std::string_view soundType,
                                                       int evolutionPhase) const {
    const int phase = evolutionPhase == -1 ? GetEvolutionPhase(specieName) : evolutionPhase;
    const bool attack = soundType == "attack";
    if (phase == 1) return attack ? "_01_Baby" : "_02_Baby";
    if (phase == 2) return attack ? "_03_Young" : "_04_Young";
    return attack ? "_05_Adult" : "_06_Adult";
}

} // namespace data
