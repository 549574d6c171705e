#pragma once

#include <memory>
#include <string_view>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/effects/SkeletonGraphic.h"
#include "shell/BaseComponent.h"

namespace data {
struct AlienConfig;
}  // namespace data

namespace battle {

// Hung by the creature factory on every skeleton it makes: plays the
// creature's named animations on track 0, always handing a one-shot back to
// the "IDLE" loop, and sets its colour skin and its raise. Names the skeleton
// lacks are logged and change nothing, so the current animation keeps playing.
class AlienSkeletonGraphic : public shell::BaseComponent {
public:
    static constexpr std::string_view k_idleAnimation = "IDLE";

    // The skin that dresses a minion of one colour ("Bug_r" -> "Red", "_g",
    // "_b", "_y", "_p" likewise); empty for a name without one of the five
    // suffixes, which keeps the skeleton's default skin.
    static std::string_view SkinForAlienName(std::string_view alienName);

    // The skeleton graphic on this object, as found so far (null before).
    engine::SkeletonGraphic* SkeletonGraphic() const { return m_skeletonAnimation.Get(); }
    // The same, looked up first when not found yet; null when there is none.
    engine::SkeletonGraphic* GetSkeletonGraphic();

    // Puts the skin on, slots back to the setup pose. False, logged, when the
    // skeleton lacks that skin or there is no skeleton.
    bool SetSkin(std::string_view skinName);
    // Once on track 0, then "IDLE" in a loop.
    void PlayAnimation(std::string_view animationName);
    // In a loop on track 0; `timeScale` 1 is normal speed, 0.25 a slowed loop.
    void PlayAnimationOnLoop(std::string_view animationName, float timeScale);
    // Raises the object by the Offset of the stage's stats at a 0-based level
    // (canvas units); a level the stats lack moves nothing and is logged.
    void SetOffset(const data::AlienConfig& alienConfig, int level);
    // Clears every track one frame later, so nothing plays from then on.
    void StopAnimation();

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AlienSkeletonGraphic>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

    engine::Ref<engine::SkeletonGraphic> m_skeletonAnimation;

protected:
    void Awake() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    // The animation state when the skeleton has the animation; logs and answers null otherwise.
    engine::AnimationState* StateFor(std::string_view animationName);
    engine::Routine ClearTracksNextFrame();
};

}  // namespace battle
