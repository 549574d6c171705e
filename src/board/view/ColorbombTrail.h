#pragma once

#include <memory>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "engine/effects/LineRenderer.h"
#include "engine/tween/Sequence.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
}

namespace board {

// One line a colour bomb shoots at a cell it hits: the line's moving end goes
// out to the cell, stays, and comes back.
class ColorbombTrail : public shell::BaseComponent {
public:
    engine::GameObject* InitialPoint() const { return _initPoint.Get(); }
    void SetInitialPoint(engine::Ref<engine::GameObject> point) { _initPoint = std::move(point); }
    engine::GameObject* DestinationPoint() const { return _destPoint.Get(); }

    // Out to `destination` (a world position) over a quarter of
    // k_ColorbombTrailsDuration, a hold of half, back over the last quarter;
    // the line follows at the end of every frame while it runs.
    void StartMovement(engine::Vector3 destination);
    // Both put point 0 on the local position of the initial point and point 1
    // on the local position of the moving end.
    void SetLineRenderer() { SetPoints(); }
    void SetPoints();

    // Set on the template.
    engine::Ref<engine::GameObject> _destPoint;
    engine::Ref<engine::LineRenderer> _lineRenderer;

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine FollowLine();

    engine::Ref<engine::GameObject> _initPoint;
    engine::Sequence _sequence;
};

}  // namespace board
