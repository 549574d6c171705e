/*
 * Keeps a stack of back actions and runs the top one when the Escape key goes down, or the exit
 * action when the stack is empty. The acting instance sits in a slot among the engine's services:
 * Awake claims it, OnDestroy gives it up, and Update does nothing for a component that does not
 * hold it. Playing an action leaves it on the stack, so it has to be removed separately.
 */
#include "shell/BackButtonManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/input/Input.h"

namespace shell {
namespace {

struct BackButtonSlot {
    engine::Ref<BackButtonManager> instance;
};

}  // namespace

BackButtonManager* BackButtonManager::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    BackButtonSlot* slot = engine ? engine->Services().Find<BackButtonSlot>() : nullptr;
    return slot ? slot->instance.Get() : nullptr;
}

void BackButtonManager::Awake() {
    BackButtonSlot& slot = GetEngine().Services().Get<BackButtonSlot>();
    // A later component gives up its whole object before it touches the slot, so the first one
    // keeps its stack and exit action.
    if (slot.instance && slot.instance.Get() != this) {
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    slot.instance = *this;
    GetEngine().DontDestroyOnLoad(GetGameObject());
    // Reads the popup when the key is pressed, so a popup the scene sets after
    // this component woke up is the one opened.
    lastBackAction = [this] {
        if (m_exitGamePopup) {
            m_exitGamePopup();
        }
    };
    storedBackActions.clear();
    m_blockedBackButton = false;
}

void BackButtonManager::OnDestroy() {
    // Just the holder empties the slot; a duplicate that is destroyed must leave the live instance
    // registered.
    if (BackButtonSlot* slot = GetEngine().Services().Find<BackButtonSlot>(); slot && slot->instance.Get() == this) {
        slot->instance = nullptr;
    }
}

void BackButtonManager::Update() {
    if (Instance() != this) {
        return;
    }
    if (engine::Input::Of(GetEngine()).GetKeyDown(engine::KeyCode::Escape) && !m_blockedBackButton) {
        PlayBackAction();
    }
}

void BackButtonManager::StoreBackAction(BackAction bacKAction) { storedBackActions.push_back(std::move(bacKAction)); }

void BackButtonManager::RemoveBackAction() {
    if (!storedBackActions.empty()) {
        storedBackActions.pop_back();
    }
}

void BackButtonManager::RemoveAllBackAction() { storedBackActions.clear(); }

void BackButtonManager::ChangeExitAction(BackAction lastAction) {
    lastBackAction = std::move(lastAction);
    storedBackActions.clear();
}

void BackButtonManager::PlayBackAction() {
    // A copy: the action usually pops itself while it runs.
    BackAction action = storedBackActions.empty() ? lastBackAction : storedBackActions.back();
    // ChangeExitAction accepts an empty function, and calling an empty std::function would throw.
    if (action) {
        action();
    }
}

void BackButtonManager::PlayLastBackAction() {
    BackAction action = lastBackAction;
    if (action) {
        action();
    }
}

}  // namespace shell
