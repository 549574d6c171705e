/*
 * Moves the far end of a line out to a cell and back, and redraws the line to follow it.
 * StartMovement builds the tween sequence and starts FollowLine, which calls SetPoints each frame
 * until the sequence stops playing.
 */
#include "board/view/ColorbombTrail.h"

#include "board/view/BoardViewSupport.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"

namespace board {

// The copy gets an empty sequence so that it does not hold the source's running one.
std::unique_ptr<engine::Component> ColorbombTrail::Clone() const {
    auto copy = std::make_unique<ColorbombTrail>(*this);
    copy->_sequence = engine::Sequence{};
    return copy;
}

void ColorbombTrail::StartMovement(engine::Vector3 destination) {
    engine::GameObject* moving = _destPoint.Get();
    if (moving == nullptr) return;
    const float trailsDuration = GameplayValue("ColorbombTrail", "k_ColorbombTrailsDuration", 0.f);
    // Read once at the start, so the trail returns to where the bomb was when it fired, even if
    // the orb moves meanwhile.
    const engine::Vector3 home = _initPoint ? _initPoint->Position() : GetGameObject().Position();
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    _sequence = tweens.CreateSequence();
    // With a duration of 1.2 s: 0.3 s out, 0.6 s held, 0.3 s back. ColorbombComponent waits for
    // the same table value before hiding the trails.
    _sequence.Append(tweens.Move(*moving, destination, 0.25f * trailsDuration))
        .AppendInterval(0.5f * trailsDuration)
        .Append(tweens.Move(*moving, home, 0.25f * trailsDuration));
    StartCoroutine(FollowLine(), "FollowLine");
}

engine::Routine ColorbombTrail::FollowLine() {
    // Tested before the wait, so the frame in which the sequence ends still gets its points
    // updated.
    while (_sequence.IsPlaying()) {
        co_await engine::WaitForEndOfFrame{};
        SetPoints();
    }
}

void ColorbombTrail::SetPoints() {
    engine::LineRenderer* line = _lineRenderer.Get();
    if (line == nullptr) return;
    if (line->PositionCount() < 2) line->SetPositionCount(2);
    if (engine::GameObject* start = _initPoint.Get()) line->SetPosition(0, start->LocalPosition());
    if (engine::GameObject* end = _destPoint.Get()) line->SetPosition(1, end->LocalPosition());
}

void ColorbombTrail::RemapReferences(const engine::CloneMap& map) {
    _initPoint = map.Remap(_initPoint);
    _destPoint = map.Remap(_destPoint);
    _lineRenderer = map.Remap(_lineRenderer);
}

void ColorbombTrail::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(_initPoint);
    fields.Reference(_destPoint);
    fields.Reference(_lineRenderer);
}

}  // namespace board
