/*
 * Fills the animation and skin lists once in the constructor; the finders then scan them in order
 * for an exact name.
 */
#include "engine/effects/SkeletonData.h"

#include <algorithm>
#include <utility>

namespace engine {

SkeletonData::SkeletonData(std::string name, std::vector<SkeletonAnimationInfo> animations, std::vector<std::string> skins)
    : Asset(std::move(name)), m_animations(std::move(animations)) {
    m_skins.emplace_back(k_defaultSkin);
    for (std::string& skin : skins) {
        // Repeats are dropped, including a given "default": {"default", "red", "red"} leaves
        // "default", "red".
        if (!HasSkin(skin)) {
            m_skins.push_back(std::move(skin));
        }
    }
}

const SkeletonAnimationInfo* SkeletonData::FindAnimation(std::string_view name) const {
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [name](const SkeletonAnimationInfo& animation) { return animation.name == name; });
    // Points into m_animations, so it is valid only while this object lives.
    return it == m_animations.end() ? nullptr : &*it;
}

bool SkeletonData::HasSkin(std::string_view name) const {
    return std::find(m_skins.begin(), m_skins.end(), name) != m_skins.end();
}

}  // namespace engine
