#pragma once

#include <map>
#include <memory>
#include <vector>

#include "board/rules/ElementType.h"
#include "board/rules/OrbType.h"
#include "board/view/OrbResource.h"
#include "engine/Sprite.h"
#include "shell/BaseComponent.h"

namespace board {

// The orb sprites of the scene by orb type and element. The table is built
// from `m_orbResources` when the component starts.
class OrbResources : public shell::BaseComponent {
public:
    // The sprite of that orb type and element; null (logged) when the type has
    // no entry or the element lies outside the entry's list, so a colour the
    // tables do not know shows no sprite instead of reading past a list.
    std::shared_ptr<engine::Sprite> GetOrbSprites(ElementType elementType, OrbType orbType) const;

    std::vector<OrbResource> m_orbResources;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<OrbResources>(*this); }

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    std::map<OrbType, std::vector<std::shared_ptr<engine::Sprite>>> m_orbsSprites;
};

}  // namespace board
