#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "board/rules/ElementType.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "shell/BaseComponent.h"

namespace battle {
class AlienSkeletonGraphic;
}

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace modes {

// One enemy preview of the prefight popup: the creature's skeleton at its level and
// its element icon; a colour stage ("_r", "_g", ...) gets its skin once the skeleton
// is ready. A stage the creature visuals have no skeleton for shows its still pose.
class PveAlien : public shell::BaseComponent {
public:
    void SetAlien(std::string_view name, int level, board::ElementType element);
    void ClearSkeleton();
    void TryToChangeSkin(std::string_view name, int level);
    bool NeedsToChangeSkin() const { return m_needsToChangeSkin; }

    engine::Ref<engine::Image> m_elementImage;
    engine::Ref<engine::GameObject> m_alienTransform;
    // The still pose under the skeleton's holder, shown only without a skeleton.
    engine::Ref<engine::Image> m_alienImage;
    std::vector<std::shared_ptr<engine::Sprite>> m_elements;
    engine::Ref<battle::AlienSkeletonGraphic> m_skeletonAnimation;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    bool m_needsToChangeSkin = false;
};

}  // namespace modes
