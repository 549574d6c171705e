#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/effects/AnimationState.h"
#include "engine/effects/SkeletonData.h"
#include "engine/effects/TimedEffect.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A headless 2D skeleton drawn as a UI graphic (colour, material and ray
// target come from Graphic): its skeleton data, skin and an AnimationState
// advanced on scaled game time times `TimeScale`. Nothing is drawn; tracks, skins and completion events are what
// tests and game code observe.
//
// The skeleton is built from its data on first use (the animation state, a
// skin, or the first frame it is active), so a starting animation set right
// after the graphic was made still applies; built on its first frame, the
// starting animation counts as asked for when the graphic was enabled. `Initialize(true)` builds it
// again, for instance after the data was replaced: the old tracks are dropped
// without events and the skin returns to "default".
class SkeletonGraphic : public Graphic, public TimedEffect {
public:
    SkeletonGraphic() = default;
    explicit SkeletonGraphic(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {}
    // Copies the look, the data, the starting animation and the time scale;
    // the copy builds its own skeleton.
    SkeletonGraphic(const SkeletonGraphic& other);

    const std::shared_ptr<const SkeletonData>& SkeletonDataAsset() const { return m_data; }
    // Takes effect when the skeleton is next built (see Initialize).
    void SetSkeletonDataAsset(std::shared_ptr<const SkeletonData> data) { m_data = std::move(data); }
    // Builds the skeleton from the current data: skin "default", slots at the
    // setup pose, a fresh animation state with the starting animation on
    // track 0. Without `overwrite` a skeleton already built is kept.
    void Initialize(bool overwrite);
    // The graphic has skeleton data to build from.
    bool IsValid() const { return m_data != nullptr; }

    // Played on track 0 whenever the skeleton is built; empty for none.
    const std::string& StartingAnimation() const { return m_startingAnimation; }
    void SetStartingAnimation(std::string name) { m_startingAnimation = std::move(name); }
    bool StartingLoop() const { return m_startingLoop; }
    void SetStartingLoop(bool loop) { m_startingLoop = loop; }

    // Null without skeleton data.
    AnimationState* GetAnimationState();
    // Asks the data the skeleton was built from (else the data set).
    bool HasAnimation(std::string_view name) const;

    // 1 plays at normal speed; negative or not-a-number scales are taken as 0.
    float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale > 0.f ? scale : 0.f; }

    const std::string& SkinName() const { return m_skinName; }
    // False, with a logged warning, for a skin the data lacks (the skin stays).
    bool SetSkin(std::string_view skinName);
    // Puts every slot back to the setup pose; counted for tests.
    void SetSlotsToSetupPose() { ++m_setupPoseResets; }
    int SetupPoseResets() const { return m_setupPoseResets; }

    std::unique_ptr<Component> Clone() const override { return std::make_unique<SkeletonGraphic>(*this); }

protected:
    void Awake() override { StartTicking(*this); }
    void OnEnable() override;
    void Advance(const EffectTick& tick) override;

private:
    // The starting animation counts as asked for in `requestFrame`.
    void Build(bool overwrite, std::int64_t requestFrame);
    void EnsureBuilt(std::int64_t requestFrame);

    std::shared_ptr<const SkeletonData> m_data;
    std::unique_ptr<AnimationState> m_state;
    // A state rebuilt away by a handler of its own events lives until its pass ends.
    std::unique_ptr<AnimationState> m_retired;
    bool m_advancing = false;
    std::int64_t m_enableFrame = 0;
    std::string m_startingAnimation;
    bool m_startingLoop = false;
    float m_timeScale = 1.f;
    std::string m_skinName{SkeletonData::k_defaultSkin};
    int m_setupPoseResets = 0;
};

}  // namespace engine
