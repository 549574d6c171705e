/*
 * Builds a map from orb type to sprite list when the component starts and answers sprite lookups
 * from it. Lookups read only the map, so a change to the edited list has no effect until Start
 * runs again.
 */
#include "board/view/OrbResources.h"

#include <string>

#include "logging/Logger.h"

namespace board {

void OrbResources::Start() {
    // Clones copy the map as well; without the clear, leftover entries would make emplace refuse
    // the list's own.
    m_orbsSprites.clear();
    for (const OrbResource& entry : m_orbResources) {
        // The first entry of a type wins; a second is a slip in the table.
        if (!m_orbsSprites.emplace(entry.m_orbType, entry.m_orbsSprites).second) {
            logging::Logger::Instance().Error("OrbResources: a second entry for orb type " +
                                              std::to_string(static_cast<int>(entry.m_orbType)) + " (" + entry.m_name +
                                              ") is ignored");
        }
    }
}

std::shared_ptr<engine::Sprite> OrbResources::GetOrbSprites(ElementType elementType, OrbType orbType) const {
    const auto found = m_orbsSprites.find(orbType);
    const int element = static_cast<int>(elementType);
    // The missing type is tested first, as the list behind end() must not be read. With five
    // sprites, elements 0 to 4 pass and 5 is refused.
    if (found == m_orbsSprites.end() || element < 0 || element >= static_cast<int>(found->second.size())) {
        logging::Logger::Instance().Error("OrbResources: no sprite for orb type " +
                                          std::to_string(static_cast<int>(orbType)) + " and element " +
                                          std::to_string(element));
        return nullptr;
    }
    return found->second[static_cast<std::size_t>(element)];
}

void OrbResources::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.List(m_orbResources);
    fields.Dictionary(m_orbsSprites);
}

}  // namespace board
