#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/effects/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace battle {

struct AlienSnapshot;

// The full-screen card shown before an ultimate: the creature's cinematic
// image on a card mirrored for the enemy side, held for the `Gameplay`
// intro, hold and exit times.
class UltimateCinematicController : public shell::BaseComponent {
public:
    static constexpr std::string_view k_idleState = "Idle";
    static constexpr std::string_view k_exitTrigger = "Exit";

    // Replaces every cinematic image under m_aliensContainer with one hidden
    // image per creature name that has an ultimate and a cinematic asset.
    void InstantiateAliens(const std::vector<AlienSnapshot>& aliens);
    // Shows the card for a creature; answers its total seconds, intro + hold
    // + exit (a `Gameplay` time the tables lack is logged and read as 0).
    float Show(std::string_view alienName, bool isAlly);
    // Hides the card and every image.
    void Hide();

    engine::Ref<engine::GameObject> m_container;
    engine::Ref<engine::GameObject> m_aliensContainer;
    engine::Ref<engine::Image> m_background;
    std::shared_ptr<engine::Material> m_allyBottom;
    std::shared_ptr<engine::Material> m_enemyBottom;
    engine::Ref<engine::Image> m_top;
    std::shared_ptr<engine::Material> m_allyTop;
    std::shared_ptr<engine::Material> m_enemyTop;
    engine::Ref<engine::Animator> m_animator;
    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> m_aliens;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine HideAnim(float holdSeconds, float exitSeconds);
};

}  // namespace battle
