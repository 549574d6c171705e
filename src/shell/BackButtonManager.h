#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"

namespace shell {

// Turns the device's back key into "close the topmost screen or popup".
// Screens push their close action when they open and pop it when they close;
// with nothing stacked the key runs the exit action (by default the quit-game
// popup). One instance for the whole run, on an object that survives scene
// changes; a later one destroys its own object.
class BackButtonManager : public engine::Component {
public:
    using BackAction = std::function<void()>;

    // The live instance of the current engine; null when there is none.
    static BackButtonManager* Instance();

    void StoreBackAction(BackAction bacKAction);
    // Pops the top action without running it; nothing on an empty stack.
    void RemoveBackAction();
    void RemoveAllBackAction();
    // Makes `lastAction` the exit action and empties the stack.
    void ChangeExitAction(BackAction lastAction);
    // Runs the top action without popping it, else the exit action.
    void PlayBackAction();
    // Runs the exit action, whatever is stacked.
    void PlayLastBackAction();

    // What the default exit action opens: the quit-game popup of the scene.
    void SetExitGamePopup(BackAction showPopup) { m_exitGamePopup = std::move(showPopup); }

    std::size_t StoredActionCount() const { return storedBackActions.size(); }
    bool HasExitAction() const { return static_cast<bool>(lastBackAction); }

    // While true the back key does nothing (presses are dropped, not queued).
    bool m_blockedBackButton = false;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BackButtonManager>(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<BackAction> storedBackActions;
    BackAction lastBackAction;
    BackAction m_exitGamePopup;
};

}  // namespace shell
