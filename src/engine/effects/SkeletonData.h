#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"

namespace engine {

struct SkeletonAnimationInfo {
    std::string name;
    float duration = 0.f;  // seconds at time scale 1
};

// A 2D skeleton's data as far as a headless runtime needs it: its animations
// with their durations and its skins. Every skeleton has the skin "default".
// Names are exact and case-sensitive ("IDLE" is not "Idle").
class SkeletonData : public Asset {
public:
    static constexpr std::string_view k_defaultSkin = "default";

    SkeletonData(std::string name, std::vector<SkeletonAnimationInfo> animations, std::vector<std::string> skins = {});

    const std::vector<SkeletonAnimationInfo>& Animations() const { return m_animations; }
    // "default" first, then the others in the order given.
    const std::vector<std::string>& Skins() const { return m_skins; }
    // Null when there is none of that name.
    const SkeletonAnimationInfo* FindAnimation(std::string_view name) const;
    bool HasAnimation(std::string_view name) const { return FindAnimation(name) != nullptr; }
    bool HasSkin(std::string_view name) const;

private:
    std::vector<SkeletonAnimationInfo> m_animations;
    std::vector<std::string> m_skins;
};

}  // namespace engine
