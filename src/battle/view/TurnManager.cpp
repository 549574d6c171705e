/*
 * Builds the turn panel and switches its parts on and off to match a stored TurnSnapshot.
 * SetNewTurnSnapshot only stores the snapshot; ChangeTurn reads it, moves the cover, markers and
 * turn lights to the acting side and then raises OnTurnChange, while LoadSnapshot does both in one
 * call. The swap lights have two drivers: ResetSemaphores refills them when a snapshot reports a
 * changed turn, and SetTurnMovement puts them out as swaps are used. Both work on the lists that
 * Build fills.
 */
#include "battle/view/TurnManager.h"

#include <string>

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/UiParts.h"

namespace battle {
namespace {

constexpr engine::Color k_coverColor{0.02f, 0.02f, 0.08f, 0.6f};
constexpr engine::Color k_allyColor{0.15f, 0.45f, 0.2f, 1.f};
constexpr engine::Color k_enemyColor{0.55f, 0.15f, 0.12f, 1.f};
constexpr engine::Color k_barColor{0.1f, 0.12f, 0.22f, 0.9f};
constexpr engine::Vector2 k_lightSize{56.f, 56.f};

// Each call makes a new sprite, so Build calls it once per colour and every light holds a pointer
// to the same two.
std::shared_ptr<engine::Sprite> LightSprite(const char* name) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, k_lightSize.x, k_lightSize.y});
}

engine::Image& AddImage(engine::GameObject& object, engine::Color color) {
    engine::Image& image = object.AddComponent<engine::Image>();
    image.SetColor(color);
    // These pictures are decoration; as raycast targets they would take touches meant for what
    // lies beneath them.
    image.SetRaycastTarget(false);
    return image;
}

engine::Image& AddLight(engine::GameObject& parent, const char* name, engine::Vector2 position,
                        const std::shared_ptr<engine::Sprite>& sprite) {
    engine::Image& image = AddImage(shell::UiParts::Child(parent, name, position, k_lightSize), {1.f, 1.f, 1.f, 1.f});
    image.SetSprite(sprite);
    return image;
}

// A reference that is empty is skipped, so the panel keeps working when one of its parts is
// absent.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* target = object.Get()) target->SetActive(active);
}

// Switches the whole object that carries the image, not just the image component.
void SetActive(const engine::Ref<engine::Image>& image, bool active) {
    if (engine::Image* target = image.Get()) target->GetGameObject().SetActive(active);
}

}  // namespace

TurnManager& TurnManager::Build(engine::GameObject& canvas) {
    engine::GameObject& root = canvas.CreateChild("TurnPanel");
    root.UiRect().anchorMin = {0.f, 0.f};
    root.UiRect().anchorMax = {1.f, 1.f};
    root.UiRect().sizeDelta = {0.f, 0.f};
    TurnManager& panel = root.AddComponent<TurnManager>();
    // The sprites must exist before the side lambda runs below, because each light takes its
    // sprite from the panel when it is made.
    panel.m_geenGemSprite = LightSprite(k_greenLightSprite);
    panel.m_redGemSprite = LightSprite(k_redLightSprite);

    // The board fills the lower 800 units; its cover takes the touches while the enemy acts.
    engine::GameObject& cover = shell::UiParts::Child(root, "PNL_BoardCover", {0.f, -560.f}, {1080.f, 800.f});
    // Added directly rather than through AddImage, which would turn the raycast target off and let
    // touches reach the board.
    cover.AddComponent<engine::Image>().SetColor(k_coverColor);
    cover.SetActive(false);
    panel.m_TurnPanel = cover;

    // The strip between the creature rows and the board: ally on the left, enemy on the right.
    engine::GameObject& strip = shell::UiParts::Child(root, "TurnStrip", {0.f, -100.f}, {1080.f, 110.f});
    // Builds one half of the strip and hands its parts back through the reference parameters, so
    // the same code fills the ally's and the enemy's members.
    const auto side = [&](const char* name, float x, engine::Color color, const char* text,
                          engine::Ref<engine::GameObject>& marker, engine::Ref<engine::Image>& semaphore,
                          std::vector<engine::Ref<engine::Image>>& lights) {
        engine::GameObject& group = shell::UiParts::Child(strip, name, {x, 0.f}, {520.f, 110.f});
        engine::GameObject& turn = shell::UiParts::Child(group, "PNL_Turn", {40.f, 0.f}, {300.f, 90.f});
        AddImage(turn, color);
        shell::UiParts::AddLabel(shell::UiParts::Child(turn, "Text", {0.f, 0.f}, {280.f, 80.f}), text, 40.f);
        turn.SetActive(false);
        marker = turn;
        // Both turn lights start red; the first ChangeTurn gives the acting side the green one.
        semaphore = AddLight(group, "IMG_Semaphore", {-210.f, 0.f}, panel.m_redGemSprite);
        for (int i = 0; i < k_swapLights; ++i) {
            // The lights stand one below the other: light 0 at y 25, light 1 at y -25.
            lights.emplace_back(
                &AddLight(group, ("IMG_Swap" + std::to_string(i)).c_str(), {220.f, 25.f - 50.f * static_cast<float>(i)},
                          panel.m_geenGemSprite));
            // AddLight makes 56 unit squares, which would overlap at a spacing of 50; at 40 units
            // a gap of 10 stays between them.
            lights.back()->GetGameObject().SetUiRectSize({40.f, 40.f});
        }
    };
    // Each group is 520 wide and centred 270 from the middle, so the ally's spans -530 to -10 and
    // the enemy's 10 to 530.
    side("Ally", -270.f, k_allyColor, "#battle_your_turn", panel.m_allyTurnPanel, panel.m_allySemaphore,
         panel.m_allyTurnMovements);
    side("Enemy", 270.f, k_enemyColor, "#battle_enemy_turn", panel.m_enemyTurnPanel, panel.m_enemySemaphore,
         panel.m_enemyTurnMovements);

    // The PvP name bars: the rival above its row at the top, the player above the board.
    const auto bar = [&](const char* name, engine::Vector2 position, engine::Ref<engine::GameObject>& object,
                         engine::Ref<engine::Label>& nickname) {
        engine::GameObject& barObject = shell::UiParts::Child(root, name, position, {700.f, 80.f});
        AddImage(barObject, k_barColor);
        nickname = &shell::UiParts::AddLabel(shell::UiParts::Child(barObject, "TXT_Nickname", {}, {660.f, 70.f}),
                                             "", 44.f);
        barObject.SetActive(false);
        object = barObject;
    };
    bar("AllyBar", {0.f, -20.f}, panel.m_allyBar, panel.m_allyNickname);
    bar("EnemyBar", {0.f, 880.f}, panel.m_enemyBar, panel.m_enemyNickname);
    return panel;
}

// The members are listed by hand in order to leave out OnTurnChange, so a new member has to be
// added here too or copies get its default. The object references still name the source's parts
// until RemapReferences runs.
TurnManager::TurnManager(const TurnManager& other)
    : shell::BaseComponent(other), m_TurnPanel(other.m_TurnPanel), m_allyBar(other.m_allyBar),
      m_enemyBar(other.m_enemyBar), m_allyTurnPanel(other.m_allyTurnPanel), m_enemyTurnPanel(other.m_enemyTurnPanel),
      m_allyTurnMovements(other.m_allyTurnMovements), m_enemyTurnMovements(other.m_enemyTurnMovements),
      m_allySemaphore(other.m_allySemaphore), m_enemySemaphore(other.m_enemySemaphore),
      m_allyNickname(other.m_allyNickname), m_enemyNickname(other.m_enemyNickname),
      m_geenGemSprite(other.m_geenGemSprite), m_redGemSprite(other.m_redGemSprite),
      m_currentPlayer(other.m_currentPlayer), m_snapshot(other.m_snapshot) {}

std::unique_ptr<engine::Component> TurnManager::Clone() const { return std::make_unique<TurnManager>(*this); }

// Covers the references to objects and components. The two sprites are left out, since source and
// copy share them.
void TurnManager::RemapReferences(const engine::CloneMap& map) {
    m_TurnPanel = map.Remap(m_TurnPanel);
    m_allyBar = map.Remap(m_allyBar);
    m_enemyBar = map.Remap(m_enemyBar);
    m_allyTurnPanel = map.Remap(m_allyTurnPanel);
    m_enemyTurnPanel = map.Remap(m_enemyTurnPanel);
    for (auto& light : m_allyTurnMovements) light = map.Remap(light);
    for (auto& light : m_enemyTurnMovements) light = map.Remap(light);
    m_allySemaphore = map.Remap(m_allySemaphore);
    m_enemySemaphore = map.Remap(m_enemySemaphore);
    m_allyNickname = map.Remap(m_allyNickname);
    m_enemyNickname = map.Remap(m_enemyNickname);
}

void TurnManager::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_TurnPanel);
    fields.Reference(m_allyBar);
    fields.Reference(m_enemyBar);
    fields.Reference(m_allyTurnPanel);
    fields.Reference(m_enemyTurnPanel);
    fields.List(m_allyTurnMovements);
    fields.List(m_enemyTurnMovements);
    fields.Reference(m_geenGemSprite);
    fields.Reference(m_redGemSprite);
}

// Returns the member list itself, not a copy. Any value other than Ally selects the enemy's list.
std::vector<engine::Ref<engine::Image>>& TurnManager::LightsOf(GroupType side) {
    return side == GroupType::Ally ? m_allyTurnMovements : m_enemyTurnMovements;
}

void TurnManager::SetNewTurnSnapshot(const TurnSnapshot& turnSnapshot) { m_snapshot = turnSnapshot; }

void TurnManager::LoadSnapshot(const TurnSnapshot& snapshotToLoad) {
    m_snapshot = snapshotToLoad;
    ChangeTurn();
}

// The current player is set first because ResetSemaphores reads it, and the event comes last so
// that handlers find the panel already showing the new turn.
void TurnManager::ChangeTurn() {
    m_currentPlayer = m_snapshot.currentPlayer;
    const bool enemyActs = m_currentPlayer == GroupType::Enemy;
    // The cover goes with the enemy's marker: while the ally acts the board is open and only the
    // ally's marker shows.
    PanelOverBoard(enemyActs, !enemyActs, enemyActs);
    if (engine::Image* light = m_allySemaphore.Get()) light->SetSprite(enemyActs ? m_redGemSprite : m_geenGemSprite);
    if (engine::Image* light = m_enemySemaphore.Get()) light->SetSprite(enemyActs ? m_geenGemSprite : m_redGemSprite);
    // A snapshot that keeps the same turn leaves the swap lights as they are, so swaps already
    // used stay dark.
    if (m_snapshot.turnChanged) ResetSemaphores();
    // A copy: a handler may store the next snapshot while this one is being raised.
    const TurnSnapshot raised = m_snapshot;
    OnTurnChange.Invoke(raised.currentPlayer, raised.turn, raised.turnChanged);
}

// The three flags are independent; passing false for all of them hides the cover and both markers.
void TurnManager::PanelOverBoard(bool show, bool ally, bool enemy) {
    SetActive(m_TurnPanel, show);
    SetActive(m_allyTurnPanel, ally);
    SetActive(m_enemyTurnPanel, enemy);
}

// The texts are set before the bars appear, so the empty labels from Build are not shown.
// ChangeTurn does not touch the bars.
void TurnManager::ShowPlayerBars(const std::string& pAllyName, const std::string& pEnemyName) {
    if (engine::Label* label = m_allyNickname.Get()) label->SetText(pAllyName);
    if (engine::Label* label = m_enemyNickname.Get()) label->SetText(pEnemyName);
    SetActive(m_allyBar, true);
    SetActive(m_enemyBar, true);
}

// Goes by the player set in the last ChangeTurn, not by a snapshot that is stored but not yet
// shown.
void TurnManager::ResetSemaphores() {
    const GroupType other = m_currentPlayer == GroupType::Ally ? GroupType::Enemy : GroupType::Ally;
    for (const auto& light : LightsOf(other)) SetActive(light, false);
    for (const auto& light : LightsOf(m_currentPlayer)) SetActive(light, true);
}

// The turn number is ignored. In a call with a changed turn, groupTurn names the side whose lights
// stay untouched: Ally puts out the enemy's lights.
void TurnManager::SetTurnMovement(GroupType groupTurn, std::int32_t, std::int32_t remainingSwaps, bool turnChanged) {
    if (turnChanged) {
        std::vector<engine::Ref<engine::Image>>& lights =
            LightsOf(groupTurn == GroupType::Ally ? GroupType::Enemy : GroupType::Ally);
        for (std::size_t i = 0; i < lights.size() && i < 2; ++i) SetActive(lights[i], false);
        return;
    }
    std::vector<engine::Ref<engine::Image>>& lights = LightsOf(groupTurn);
    // Also rejects an empty list, which makes the access to light 0 below valid. With two lights,
    // a count of 2 changes nothing.
    if (remainingSwaps < 0 || static_cast<std::size_t>(remainingSwaps) >= lights.size()) return;
    // The order matters at zero. With two lights, 1 swap left gives light 0 on and light 1 off; 0
    // left turns light 0 on and then off again, so it ends dark.
    SetActive(lights[0], true);
    SetActive(lights[static_cast<std::size_t>(remainingSwaps)], false);
}

}  // namespace battle
