#pragma once

#include <functional>

#include "battle/rules/GameAlienModel.h"
#include "engine/Event.h"
#include "engine/Vector.h"

namespace battle {

// What the creature card needs of a creature on screen: its own copy of the
// creature's numbers, where it stands, and its death. A creature controller
// implements it on its scene component, so a `engine::Ref` to it reads null
// once the creature is gone.
class AlienTooltipTarget {
public:
    virtual ~AlienTooltipTarget() = default;

    virtual const GameAlienModel& GetAlienModel() const = 0;
    // World position of the creature's object.
    virtual engine::Vector3 GetTooltipPosition() const = 0;
    // Adds a handler to the creature's death callback beside the others; the
    // token removes that handler alone.
    virtual engine::EventToken AddAlienDieListener(std::function<void()> handler) = 0;
    virtual void RemoveAlienDieListener(engine::EventToken token) = 0;
};

}  // namespace battle
