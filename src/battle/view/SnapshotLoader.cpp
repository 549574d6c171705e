/*
 * Builds and drives the developer panel for walking through a match's snapshots. Show takes the
 * board input and the turn timer away and picks the current entry; the step buttons change
 * m_currentGameSnapshot, Load hands it to the controller, and Close trims the history and gives
 * input and timer back. The history is fetched anew through the controller on each use, so the
 * panel keeps no pointer to it.
 */
#include "battle/view/SnapshotLoader.h"

#if KARVO_DEVTOOLS

#include <string>
#include <utility>

#include "battle/rules/GameResolver.h"
#include "battle/rules/SnapshotManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace battle {
namespace {

constexpr engine::Color k_panelColor{0.08f, 0.09f, 0.14f, 0.92f};
constexpr float k_buttonWidth = 230.f;
constexpr float k_buttonHeight = 140.f;

}  // namespace

SnapshotLoader& SnapshotLoader::Build(engine::GameObject& canvas) {
    engine::GameObject& panel = shell::UiParts::Child(canvas, "SnapshotLoader", {0.f, 640.f}, {1040.f, 420.f});
    panel.AddComponent<engine::Image>().SetColor(k_panelColor);
    SnapshotLoader& loader = panel.AddComponent<SnapshotLoader>();
    engine::GameObject& label = shell::UiParts::Child(panel, "CurrentSnapshot", {0.f, 110.f}, {600.f, 130.f});
    loader.m_currentSnapshot = shell::UiParts::AddLabel(label, "-1", 72.f);

    // The listeners hold a Ref instead of a plain pointer, so a click after the panel is destroyed
    // does nothing.
    const engine::Ref<SnapshotLoader> target(loader);
    const auto addButton = [&](const char* name, float x, auto action) -> engine::Button& {
        engine::GameObject& object =
            shell::UiParts::Child(panel, name, {x, -90.f}, {k_buttonWidth, k_buttonHeight});
        object.AddComponent<engine::Image>().SetColor(shell::SceneTable::k_buttonColor);
        engine::Button& button = object.AddComponent<engine::Button>();
        button.OnClick().AddListener([target, action] {
            if (SnapshotLoader* self = target.Get()) action(*self);
        });
        engine::GameObject& text = object.CreateChild("Text");
        shell::SceneTable::Stretch(text);
        shell::UiParts::AddLabel(text, name, 48.f);
        return button;
    };
    // The button centres are 252 apart and each button is 230 wide, which leaves gaps of 22; the
    // row runs from -493 to 493, inside the panel's 1040.
    loader.m_previous = addButton("Previous", -378.f, [](SnapshotLoader& self) { self.ChangeGameSnapshot(k_previousStep); });
    loader.m_next = addButton("Next", -126.f, [](SnapshotLoader& self) { self.ChangeGameSnapshot(k_nextStep); });
    addButton("Load", 126.f, [](SnapshotLoader& self) { self.LoadThisGameSnapshot(); });
    addButton("Close", 378.f, [](SnapshotLoader& self) { self.Close(); });
    panel.SetActive(false);
    return loader;
}

// Null without a controller, without a resolver, or while the resolver is not initialized; each
// caller has to check.
SnapshotManager* SnapshotLoader::History() const {
    Controller* gc = m_gc.Get();
    GameResolver* resolver = gc != nullptr ? gc->GetGameResolver() : nullptr;
    return resolver != nullptr && resolver->Initialized() ? &resolver->GetSnapshotManager() : nullptr;
}

void SnapshotLoader::Show() {
    Controller* gc = m_gc.Get();
    SnapshotManager* history = History();
    // Leaving before anything is touched keeps the input and the timer as they were.
    if (gc == nullptr || history == nullptr) {
        logging::Logger::Instance().Warning("SnapshotLoader: no match to show");
        return;
    }
    gc->EnableInput(false);
    // So that a load before any step loads the entry shown.
    const auto& entries = history->GameSnapshots();
    const std::int32_t index = history->CurrentSnapshotIndex();
    // An index outside the entries, such as -1, gives no selection, and LoadThisGameSnapshot then
    // returns without doing anything.
    m_currentGameSnapshot =
        index >= 0 && static_cast<std::size_t>(index) < entries.size() ? entries[static_cast<std::size_t>(index)] : nullptr;
    GetGameObject().SetActive(true);
    RefreshLabel();
    gc->PauseTurnTimer(true);
}

void SnapshotLoader::ChangeGameSnapshot(std::int32_t next) {
    SnapshotManager* history = History();
    // IsShown is the guard shared by the panel's actions: they work only between Show and Close.
    if (!IsShown() || history == nullptr) return;
    m_currentGameSnapshot = history->ChangeSelectedGameSnapshot(next);
    RefreshLabel();
}

void SnapshotLoader::LoadThisGameSnapshot() {
    Controller* gc = m_gc.Get();
    SnapshotManager* history = History();
    if (!IsShown() || gc == nullptr || history == nullptr || !m_currentGameSnapshot) return;
    // The history is moved to the selected entry before the controller is asked, so the mark has
    // to be taken first; it is the only way back when the load is refused.
    const SnapshotManager::Mark before = history->GetMark();
    history->ChangeLoadedGameSnapshot();
    if (!gc->LoadSnapshot(m_currentGameSnapshot)) {
        // Refused: the loaded entry stays the one it was, so closing keeps the history.
        history->RollBackTo(before);
        logging::Logger::Instance().Warning("SnapshotLoader: snapshot " + std::to_string(history->CurrentSnapshotIndex()) +
                                            " refused; nothing changed");
    }
}

void SnapshotLoader::Close() {
    Controller* gc = m_gc.Get();
    if (!IsShown()) return;
    if (gc != nullptr) gc->PauseTurnTimer(false);
    // This works from the loaded entry, not the selected one: stepping without loading does not
    // change what is kept.
    if (SnapshotManager* history = History()) history->RemoveNextSnapshots();
    m_currentGameSnapshot.reset();
    // The panel must be hidden before input is asked for, since EnableInput(true) leaves the board
    // off while the panel is shown.
    GetGameObject().SetActive(false);
    if (gc != nullptr) gc->EnableInput(true);
}

const engine::Label* SnapshotLoader::CurrentSnapshotLabel() const { return m_currentSnapshot.Get(); }

// Reads the panel's own active flag, so a hidden parent does not count as closed.
bool SnapshotLoader::IsShown() const { return GetGameObject().ActiveSelf(); }

void SnapshotLoader::RefreshLabel() {
    SnapshotManager* history = History();
    if (engine::Label* label = m_currentSnapshot.Get()) {
        // Shows -1 when there is no history, the same text Build starts with.
        label->SetText(std::to_string(history != nullptr ? history->CurrentSnapshotIndex() : -1));
    }
}

void SnapshotLoader::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_previous);
    fields.Reference(m_next);
    fields.Reference(m_currentSnapshot);
}

}  // namespace battle

#endif
