#pragma once

// Declared in every build, since the battle controller implements the panel's
// Controller; the panel itself is defined and built only with the developer tools.

#include <cstdint>
#include <memory>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

namespace battle {

class GameResolver;
class SnapshotManager;
struct GameSnapshot;

// The developer panel that steps through a match's history and continues the match from
// an earlier entry: previous and next move the selection, "Load" replaces the match
// state by the selected entry, "Close" drops every entry after the loaded one and gives
// the board back. Built only with the developer tools.
class SnapshotLoader : public shell::BaseComponent {
public:
    // What the panel asks of the battle controller.
    class Controller {
    public:
        virtual ~Controller() = default;
        // Null before the match is built.
        virtual GameResolver* GetGameResolver() = 0;
        // Replaces the match state (rules and screen) by the snapshot; false, with nothing
        // changed, when the rules refuse it.
        virtual bool LoadSnapshot(std::shared_ptr<GameSnapshot> snapshot) = 0;
        // False: board input off at once; true: on unless something else holds it off
        // (auto-play, the end of the match, this panel while shown, ...).
        virtual void EnableInput(bool enable) = 0;
        // The PvP turn timer stands still while the panel is shown.
        virtual void PauseTurnTimer(bool pause) = 0;
    };

    static constexpr std::int32_t k_previousStep = -1;
    static constexpr std::int32_t k_nextStep = 1;

    // The panel (hidden) as a child of a canvas object: the selected index on top, the
    // buttons "Previous", "Next", "Load" and "Close" below it.
    static SnapshotLoader& Build(engine::GameObject& canvas);

    // `controller` is a component that implements Controller.
    void SetController(engine::Ref<Controller> controller) { m_gc = std::move(controller); }

    // Board input off, the panel shown on the selected entry, the turn timer paused.
    void Show();
    // Moves the selection by `next` (past either end: the last entry).
    void ChangeGameSnapshot(std::int32_t next);
    // Continues the match from the selected entry. A snapshot the rules refuse changes
    // nothing, neither the history nor what a later Close keeps.
    void LoadThisGameSnapshot();
    // The turn timer runs again, the entries after the loaded one go, the panel hides and
    // board input comes back.
    void Close();

    bool IsShown() const;
    const engine::Label* CurrentSnapshotLabel() const;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    SnapshotManager* History() const;
    void RefreshLabel();

    engine::Ref<engine::Button> m_previous;
    engine::Ref<engine::Button> m_next;
    engine::Ref<engine::Label> m_currentSnapshot;
    engine::Ref<Controller> m_gc;
    std::shared_ptr<GameSnapshot> m_currentGameSnapshot;
};

}  // namespace battle
