#pragma once

#include "data/GameTables.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"

namespace tutorial::testing {

// A director registered for the run with one sequential tutorial still to run, as a
// new player's start-up leaves it.
inline TutorialManager& DirectorWithATutorialLeft(engine::Engine& engine) {
    engine::GameObject& director = engine.CreateObject("TutorialManager");
    TutorialManager& tutorials = director.AddComponent<TutorialManager>();
    tutorials.m_tutorials.emplace_back(&director.CreateChild("Tutorial_StartCombat").AddComponent<Tutorial>());
    const data::GameTables noTables;
    tutorials.Init(nullptr, noTables);
    return tutorials;
}

}  // namespace tutorial::testing
