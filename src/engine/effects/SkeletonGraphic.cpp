/*
 * Builds an AnimationState from the skeleton data on demand and advances it from the effects pass.
 * Calls that need the state build it with the current request frame, while Advance uses the frame
 * noted in OnEnable. Since a handler may ask for a rebuild while the state is updating, that state
 * is parked in m_retired until Advance has finished with it.
 */
#include "engine/effects/SkeletonGraphic.h"

#include "engine/Engine.h"
#include "logging/Logger.h"

namespace engine {

SkeletonGraphic::SkeletonGraphic(const SkeletonGraphic& other)
    : Graphic(other),
      m_data(other.m_data),
      m_startingAnimation(other.m_startingAnimation),
      m_startingLoop(other.m_startingLoop),
      m_timeScale(other.m_timeScale) {}

void SkeletonGraphic::Initialize(bool overwrite) { Build(overwrite, RequestFrame(*this)); }

void SkeletonGraphic::Build(bool overwrite, std::int64_t requestFrame) {
    if (m_state && !overwrite) {
        return;
    }
    // Rebuilt by a handler of the state's own events: the state under way
    // (the first one retired) must outlive its pass.
    if (m_advancing && m_state && !m_retired) {
        m_state->ClearTracks();  // ends that pass
        m_retired = std::move(m_state);
    }
    // Already null after a retirement. On a second rebuild in one pass it destroys the newer
    // state, whose Update is not running.
    m_state.reset();
    if (!m_data) {
        return;
    }
    m_state = std::make_unique<AnimationState>(m_data, GetEngine().Clock(), "SkeletonGraphic on '" + GetGameObject().Path() + "'");
    m_skinName = SkeletonData::k_defaultSkin;
    SetSlotsToSetupPose();
    if (!m_startingAnimation.empty()) {
        m_state->SetAnimationAsOf(0, m_startingAnimation, m_startingLoop, requestFrame);
    }
}

void SkeletonGraphic::EnsureBuilt(std::int64_t requestFrame) {
    // Data replaced without a new Initialize keeps the old skeleton, as a
    // runtime would until asked to rebuild.
    if (!m_state) {
        Build(false, requestFrame);
    }
}

AnimationState* SkeletonGraphic::GetAnimationState() {
    EnsureBuilt(RequestFrame(*this));
    return m_state.get();
}

bool SkeletonGraphic::HasAnimation(std::string_view name) const {
    // Being const, this cannot build the skeleton, so before the first build it asks the data set.
    const SkeletonData* data = m_state ? m_state->Data().get() : m_data.get();
    return data != nullptr && data->HasAnimation(name);
}

bool SkeletonGraphic::SetSkin(std::string_view skinName) {
    EnsureBuilt(RequestFrame(*this));
    const SkeletonData* data = m_state ? m_state->Data().get() : nullptr;
    if (data == nullptr || !data->HasSkin(skinName)) {
        logging::Logger::Instance().Warning("SkeletonGraphic on '" + GetGameObject().Path() + "': skin not found: " +
                                            std::string(skinName));
        return false;
    }
    m_skinName = skinName;
    return true;
}

void SkeletonGraphic::OnEnable() { m_enableFrame = RequestFrame(*this); }

void SkeletonGraphic::Advance(const EffectTick& tick) {
    EnsureBuilt(m_enableFrame);
    if (!m_state) {
        return;
    }
    // Clears the flag even if a handler throws; left set, it would make a later Build outside the
    // pass retire its state.
    struct AdvancingScope {
        bool& flag;
        explicit AdvancingScope(bool& f) : flag(f) { flag = true; }
        ~AdvancingScope() { flag = false; }
    };
    {
        const AdvancingScope scope(m_advancing);
        // A handler may replace m_state during this call; the replacement is first advanced in the
        // next pass.
        m_state->Update(tick.deltaTime * static_cast<double>(m_timeScale), tick.frame);
    }
    m_retired.reset();
}

}  // namespace engine
