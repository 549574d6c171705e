/*
 * Drives the skeleton graphic on the same object: its skin, its animations and its vertical
 * offset. Calls reach the graphic through GetSkeletonGraphic, which keeps what it finds, and both
 * play methods go through StateFor, which refuses a missing animation before the track is touched.
 * Stopping is the one delayed action, run as a coroutine.
 */
#include "battle/view/AlienSkeletonGraphic.h"

#include <array>
#include <string>
#include <utility>

#include "data/AlienConfig.h"
#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/effects/AnimationState.h"
#include "logging/Logger.h"

namespace battle {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> k_minionSkins{{
    {"_r", "Red"},
    {"_g", "Green"},
    {"_b", "Blue"},
    {"_y", "Yellow"},
    {"_p", "Purple"},
}};

}  // namespace

// Only the end of the name counts, and case matters: "Bug_g" gives "Green", while "Bug_G" and
// "Bug_g2" give an empty view. The views returned point at string literals, so they stay valid.
std::string_view AlienSkeletonGraphic::SkinForAlienName(std::string_view alienName) {
    for (const auto& [suffix, skin] : k_minionSkins) {
        if (alienName.ends_with(suffix)) return skin;
    }
    return {};
}

// Fills the reference early, so that the plain SkeletonGraphic accessor, which does no lookup, has
// something to return.
void AlienSkeletonGraphic::Awake() { GetSkeletonGraphic(); }

engine::SkeletonGraphic* AlienSkeletonGraphic::GetSkeletonGraphic() {
    // A reference that is already set is used as it stands. While none is found, each call looks
    // again, so a graphic added later is still picked up.
    if (!m_skeletonAnimation) m_skeletonAnimation = GetGameObject().GetComponent<engine::SkeletonGraphic>();
    return m_skeletonAnimation.Get();
}

bool AlienSkeletonGraphic::SetSkin(std::string_view skinName) {
    engine::SkeletonGraphic* graphic = GetSkeletonGraphic();
    if (graphic == nullptr) {
        logging::Logger::Instance().Warning("AlienSkeletonGraphic on '" + GetGameObject().Path() +
                                            "': no skeleton to set the skin " + std::string(skinName) + " on");
        return false;
    }
    // The graphic logs a skin its data lacks and keeps the one it has.
    if (!graphic->SetSkin(skinName)) return false;
    // Reached only once the skin has been accepted, so a refused skin leaves the slots as they
    // were.
    graphic->SetSlotsToSetupPose();
    return true;
}

engine::AnimationState* AlienSkeletonGraphic::StateFor(std::string_view animationName) {
    engine::SkeletonGraphic* graphic = GetSkeletonGraphic();
    engine::AnimationState* state = graphic != nullptr ? graphic->GetAnimationState() : nullptr;
    // With no graphic the state is null too, and the test stops there, before HasAnimation could
    // be called through a null pointer.
    if (state == nullptr || !graphic->HasAnimation(animationName)) {
        logging::Logger::Instance().Warning("AlienSkeletonGraphic on '" + GetGameObject().Path() + "': no animation " +
                                            std::string(animationName) + ", the current one keeps playing");
        return nullptr;
    }
    return state;
}

void AlienSkeletonGraphic::PlayAnimation(std::string_view animationName) {
    engine::AnimationState* state = StateFor(animationName);
    if (state == nullptr) return;
    state->SetAnimation(0, animationName, false);
    // Queued behind the one-shot: it takes over when the one-shot completes,
    // and goes with it if something else is played first.
    state->AddAnimation(0, k_idleAnimation, true, 0.f);
}

void AlienSkeletonGraphic::PlayAnimationOnLoop(std::string_view animationName, float timeScale) {
    engine::AnimationState* state = StateFor(animationName);
    if (state == nullptr) return;
    engine::TrackEntryRef entry = state->SetAnimation(0, animationName, true);
    // The speed is set on this track entry, not on the whole graphic, and only if an entry came
    // back.
    if (entry) entry->SetTimeScale(timeScale);
}

void AlienSkeletonGraphic::SetOffset(const data::AlienConfig& alienConfig, int level) {
    const data::StatsInfo* stats = alienConfig.Stats.FindValue(level);
    if (stats == nullptr) {
        logging::Logger::Instance().Warning("AlienSkeletonGraphic: " + alienConfig.Name + " has no stats at level " +
                                            std::to_string(level) + ", no offset");
        return;
    }
    engine::GameObject& object = GetGameObject();
    // Adds to the present position, so repeated calls add up: from y 5 with an Offset of 10, one
    // call gives 15 and a second gives 25.
    object.SetLocalPosition(object.LocalPosition() + engine::Vector3{0.f, stats->Offset, 0.f});
}

// Returns before anything is cleared. An animation started after this call but before the
// coroutine resumes is cleared with the rest.
void AlienSkeletonGraphic::StopAnimation() { StartCoroutine(ClearTracksNextFrame()); }

engine::Routine AlienSkeletonGraphic::ClearTracksNextFrame() {
    co_await engine::NextFrame{};
    // Looked up after the wait and not before it, because the graphic may have gone in the
    // meantime.
    if (engine::SkeletonGraphic* graphic = GetSkeletonGraphic()) {
        if (engine::AnimationState* state = graphic->GetAnimationState()) state->ClearTracks();
    }
}

void AlienSkeletonGraphic::RemapReferences(const engine::CloneMap& map) {
    // A clone starts as a copy that still refers to the original's graphic. Without the remap,
    // playing an animation on the clone would drive the original.
    m_skeletonAnimation = map.Remap(m_skeletonAnimation);
}

void AlienSkeletonGraphic::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    // Declared as an asset field so that an asset can supply the graphic, in which case the lookup
    // in GetSkeletonGraphic is not needed.
    fields.Reference(m_skeletonAnimation);
}

}  // namespace battle
