/*
 * Assembles the battle creature and the two rows as object trees and files them in the resource
 * registry. Register stores materials, the victory effect and the builders under the header's
 * paths, and BuildAlien and BuildRow load some of them back by those same paths, so it has to run
 * before either. BuildAlien puts the view and the controller on the root, then passes them to
 * BuildBars and BuildChargeGlow, which create child objects and store references to them in the
 * view. Several of those children start inactive and can be reached later through these
 * references.
 */
#include "battle/view/AlienTemplates.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/view/ChargeAttack.h"
#include "battle/view/ElementList.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/GameAlienView.h"
#include "data/PropsData.h"
#include "engine/GameObject.h"
#include "engine/ResourceRegistry.h"
#include "engine/Sprite.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "engine/ui/Slider.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"
#include "shell/widgets/ButtonEvents.h"

namespace battle {
namespace {

using board::ElementType;
using shell::PopupLayout;

// Fill colours of the energy bar by element, and the paler trailing bar.
const std::vector<engine::Color> k_energyColors = {{0.93f, 0.33f, 0.22f, 1.f},
                                                   {0.22f, 0.55f, 0.95f, 1.f},
                                                   {0.3f, 0.78f, 0.3f, 1.f},
                                                   {0.98f, 0.85f, 0.25f, 1.f},
                                                   {0.62f, 0.35f, 0.8f, 1.f}};
// Entry i is the paler tone of entry i in k_energyColors: entry 1 pairs {0.22, 0.55, 0.95} with
// {0.68, 0.82, 1}. BuildAlien hands both lists to the view, so a colour added or moved in one
// needs the same change in the other.
const std::vector<engine::Color> k_trailingColors = {{1.f, 0.72f, 0.66f, 1.f},
                                                     {0.68f, 0.82f, 1.f, 1.f},
                                                     {0.7f, 0.93f, 0.7f, 1.f},
                                                     {1.f, 0.95f, 0.7f, 1.f},
                                                     {0.84f, 0.72f, 0.93f, 1.f}};
// The alpha of 0.85 lets a little of the scene show through the empty part of a bar.
constexpr engine::Color k_trackColor{0.08f, 0.08f, 0.1f, 0.85f};
constexpr engine::Color k_magicColor{0.35f, 0.8f, 1.f, 1.f};

// The child takes its size from the parent's rect, so layers that share one area need no size of
// their own.
engine::GameObject& Stretched(engine::GameObject& parent, std::string name) {
    engine::GameObject& child = parent.CreateChild(std::move(name));
    shell::SceneTable::Stretch(child);
    return child;
}

// Gives an object its own canvas, so that it sorts by number instead of by its place in the tree.
// The canvas comes back disabled, so the caller has to keep the reference for switching it on;
// BuildBars and BuildAlien store theirs in the view.
engine::Canvas& SortedCanvas(engine::GameObject& object) {
    engine::Canvas& canvas = object.AddComponent<engine::Canvas>();
    canvas.SetOverrideSorting(true);
    // A new creature gets the back row's order, 2. One placed in the front row needs 3, or it
    // would not be drawn over the row behind it.
    canvas.SetSortingOrder(AlienTemplates::k_backSortingOrder);
    // Switched on once the creature stands in its row: at the scene root,
    // where the factory makes it, it would be a root canvas and take the
    // screen's size as its own.
    canvas.SetEnabled(false);
    return canvas;
}

// A bar that only displays: a fill under `object` that the slider sizes.
engine::Slider& AddSlider(engine::GameObject& object, std::string fillName, const std::string& sprite,
                          engine::Color color, engine::Image** fillImage) {
    engine::GameObject& fill = Stretched(object, std::move(fillName));
    engine::Image& image = PopupLayout::AddImage(fill, sprite, color);
    // Null means that the caller has no further use for the fill image, as with the two ultimate
    // sliders.
    if (fillImage != nullptr) *fillImage = &image;
    engine::Slider& slider = object.AddComponent<engine::Slider>();
    slider.SetFillRect(&fill);
    // An interactable slider would follow the player's finger; this one takes its value from code
    // alone.
    slider.SetInteractable(false);
    slider.SetValue(1.f);
    return slider;
}

engine::Label& AddText(engine::GameObject& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                       float fontSize) {
    engine::GameObject& object = PopupLayout::Child(parent, std::move(name), position, size);
    engine::Label& label = PopupLayout::AddLabel(object, "", fontSize);
    // A number too wide for its box stays on one line instead of breaking between its digits.
    label.SetWordWrapping(false);
    // A label that took raycasts would catch the taps meant for the object beneath it.
    label.SetRaycastTarget(false);
    return label;
}

// Register calls this once for each path, so the plain and the fire skeleton have separate
// materials and a value set on one leaves the other alone.
std::shared_ptr<engine::Material> SkeletonMaterial(std::string name) {
    auto material = std::make_shared<engine::Material>(std::move(name));
    // The blink of a hit drives this from 0 (plain) to 1 (all white).
    material->SetFloat("_Intensity", 0.f);
    material->SetColor("_FlashColor", engine::Color::White());
    return material;
}

// Three images and a particle emitter share one stretched parent, and the ChargeAttack on that
// parent refers to all four. The images have the same centre and differ in size, so the 100-unit
// front glow sits within the 140-unit glow and the 180-unit flare.
void BuildChargeGlow(engine::GameObject& collector, GameAlienView& view) {
    engine::GameObject& object = Stretched(collector, "CNT_ChargeGlow");
    engine::GameObject& glow = PopupLayout::Child(object, "IMG_Glow", {}, {140.f, 140.f});
    engine::GameObject& flare = PopupLayout::Child(object, "IMG_Flare", {}, {180.f, 180.f});
    engine::GameObject& front = PopupLayout::Child(object, "IMG_FrontGlow", {}, {100.f, 100.f});
    engine::GameObject& particles = object.CreateChild("PS_Charge");
    engine::ParticleSettings settings;
    settings.duration = 1.f;
    settings.startLifetime = 0.6f;
    // With 20 particles a second living 0.6 s each, about 12 are alive at once while the system
    // emits.
    settings.emissionRate = 20.f;
    settings.startSize = 0.2f;
    settings.startSpeed = 0.4f;
    auto& charge = object.AddComponent<ChargeAttack>();
    charge.m_glow = PopupLayout::AddImage(glow, "ChargeGlow");
    charge.m_flare = PopupLayout::AddImage(flare, "ChargeFlare");
    charge.m_frontGlow = PopupLayout::AddImage(front, "");
    charge.m_particles = particles.AddComponent<engine::ParticleSystem>(settings);
    // Index i of m_sprites belongs to the i-th entry of k_elementsInOrder, so a lookup by element
    // has to follow that same order.
    for (ElementType element : k_elementsInOrder) {
        const std::string name = "ChargeFrontGlow" + data::PropsData::ElementName(element);
        charge.m_sprites.push_back(
            std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, 100.f, 100.f}));
    }
    view.m_absorbedGlow = charge;
}

// One layout of the energy bar, "CNT_" + kind: its plain frame and its
// cooldown variant (hidden), each filling the bar.
engine::GameObject& BarLayout(engine::GameObject& energy, const std::string& kind,
                              engine::Ref<engine::GameObject>& plain, engine::Ref<engine::GameObject>& turn) {
    // "Energy" becomes "CNT_EnergyOnly" and "EnergyMana" becomes "CNT_EnergyMana". The frames
    // inside use the kind unchanged, as in "IMG_BarEnergy" and "IMG_BarEnergyManaTurn".
    engine::GameObject& layout = Stretched(energy, "CNT_" + kind + (kind == "Energy" ? "Only" : ""));
    engine::GameObject& frame = Stretched(layout, "IMG_Bar" + kind);
    PopupLayout::AddImage(frame, kind + "BarFrame");
    plain = frame;
    engine::GameObject& cooldown = Stretched(layout, "IMG_Bar" + kind + "Turn");
    PopupLayout::AddImage(cooldown, kind + "BarFrameCooldown");
    // The cooldown frame has the full size of the plain one and is created after it, so it would
    // cover the plain frame if it started active.
    cooldown.SetActive(false);
    turn = cooldown;
    return layout;
}

// Builds the energy bar, the ultimate bar and the countdown badge under one sorted canvas.
// Siblings are drawn in the order they are created, so moving a block here changes what covers
// what.
void BuildBars(engine::GameObject& visual, GameAlienView& view, GameAlienController& controller) {
    engine::GameObject& bars = PopupLayout::Child(visual, "CNT_BarContainer", {0.f, -130.f}, {180.f, 70.f});
    view.m_barCanvas = SortedCanvas(bars);
    view.m_healthBarsParent = bars;

    engine::GameObject& energy = PopupLayout::Child(bars, "IMG_EnergyBar", {0.f, 14.f}, {180.f, 26.f});
    // The energy bar takes taps and long presses like the body does.
    PopupLayout::AddImage(energy, "EnergyBarTrack", k_trackColor, true);
    controller.EnergyButtonEvents = energy.AddComponent<shell::ButtonEvents>();
    // The frames of both layouts lie under the fills, which are drawn last.
    view.m_barEnergyParent = BarLayout(energy, "Energy", view.m_barEnergy, view.m_barEnergyTurn);
    // The ultimate bar is built under this layout further down, so deactivating the layout hides
    // that bar as well. A new creature therefore shows the layout with energy alone.
    engine::GameObject& energyMana = BarLayout(energy, "EnergyMana", view.m_barEnergyMana, view.m_barEnergyManaTurn);
    view.m_barEnergyManaParent = energyMana;
    energyMana.SetActive(false);

    // Created before the health bar and so drawn beneath it. Both start at 1, which hides this
    // one; with health at 0.6 and the trailing value still at 0.9, a pale strip of 0.3 x 180 = 54
    // units shows.
    engine::GameObject& trailing = Stretched(energy, "SLD_HealthProgress");
    engine::Image* fill = nullptr;
    view.m_healthBarProgressSlider =
        AddSlider(trailing, "IMG_HealthProgress", "EnergyBarFill", k_trailingColors[0], &fill);
    // The image has to be stored here, before the next AddSlider call overwrites `fill` with the
    // health bar's own.
    view.m_healthBarProgress = fill;
    engine::GameObject& health = Stretched(energy, "SLD_Health");
    view.m_healthBarSlider = AddSlider(health, "IMG_Health", "EnergyBarFill", k_energyColors[0], &fill);
    view.m_healthBar = fill;

    // The magic bar hangs below the energy bar in the layout with ultimate.
    engine::GameObject& magic = PopupLayout::Child(energyMana, "IMG_UltimateBar", {0.f, -24.f}, {170.f, 16.f});
    view.m_ultimateBar = PopupLayout::AddImage(magic, "UltimateBarTrack", k_trackColor);
    engine::GameObject& normal = Stretched(magic, "IMG_NormalUltimateBar");
    PopupLayout::AddImage(normal, "UltimateBarFrame");
    view.m_normalUltimateBar = normal;
    // At 200 x 40 around a bar of 170 x 16, the aura stands out 15 units at each end and 12 above
    // and below. It is created before the charged bar, so it glows from behind it.
    engine::GameObject& aura = PopupLayout::Child(magic, "IMG_ChargedUltimateAura", {}, {200.f, 40.f});
    PopupLayout::AddImage(aura, "UltimateBarAura", {1.f, 0.9f, 0.4f, 0.7f});
    aura.SetActive(false);
    view.m_chargedUltimateAura = aura;
    engine::GameObject& charged = Stretched(magic, "IMG_ChargedUltimateBar");
    PopupLayout::AddImage(charged, "UltimateBarCharged", {1.f, 0.85f, 0.3f, 1.f});
    charged.SetActive(false);
    view.m_chargedUltimateBar = charged;

    // The fills above the normal and the ready looks.
    engine::GameObject& duringTurn = Stretched(magic, "SLD_UltimateDuringTurn");
    view.m_ultimateBarDuringTurnSlider =
        AddSlider(duringTurn, "IMG_UltimateDuringTurn", "UltimateBarFill", {0.7f, 0.92f, 1.f, 1.f}, nullptr);
    // Lies over the paler during-turn fill, which can be seen only where it reaches further than
    // this one.
    engine::GameObject& main = Stretched(magic, "SLD_Ultimate");
    view.m_ultimateBarSlider = AddSlider(main, "IMG_Ultimate", "UltimateBarFill", k_magicColor, nullptr);

    // The centre at -112 plus half the width, 22, puts the badge's right edge at -90, just where
    // the 180-unit energy bar begins.
    engine::GameObject& countdown = PopupLayout::Child(bars, "CNT_Countdown", {-112.f, 14.f}, {44.f, 44.f});
    PopupLayout::AddImage(countdown, "CooldownBadge", {0.2f, 0.2f, 0.25f, 1.f});
    view.m_alienCooldown = AddText(countdown, "TXT_Cooldown", {}, {44.f, 44.f}, 30.f);
    // The red badge covers the plain one and its number. As a child of the badge it shows only
    // while both objects are active, so activating it alone changes nothing on screen.
    engine::GameObject& red = PopupLayout::Child(countdown, "CNT_CountdownRed", {}, {44.f, 44.f});
    PopupLayout::AddImage(red, "CooldownBadgeRed", {0.8f, 0.15f, 0.15f, 1.f});
    view.m_alienCooldownReady = AddText(red, "TXT_CooldownReady", {}, {44.f, 44.f}, 30.f);
    view.m_alienCooldownReady->SetText("!");
    red.SetActive(false);
    countdown.SetActive(false);
    view.m_countdownContainer = countdown;
    view.m_countdownContainerRed = red;
    view.m_startCooldownColor = engine::Color::White();
    view.m_endCooldownColor = {1.f, 0.3f, 0.3f, 1.f};
}

}  // namespace

// What a builder loads is registered ahead of it: materials and victory effect before the
// creature, the creature before the rows.
void AlienTemplates::Register(engine::ResourceRegistry& resources) {
    resources.RegisterAsset(k_skeletonMaterialPath, SkeletonMaterial("AlienSkeleton"));
    resources.RegisterAsset(k_fireSkeletonMaterialPath, SkeletonMaterial("AlienSkeletonFire"));
    // Does not loop: 30 particles a second for 1.5 s make about 45, and the last of them, living 1
    // s, fades about 2.5 s after the start.
    resources.RegisterTemplate(k_victoryEffectPath, [](engine::GameObject& root) {
        engine::ParticleSettings settings;
        settings.duration = 1.5f;
        settings.loop = false;
        settings.startLifetime = 1.f;
        settings.emissionRate = 30.f;
        settings.startSize = 0.01f;
        settings.startColor = {1.f, 0.9f, 0.4f, 1.f};
        root.AddComponent<engine::ParticleSystem>(settings);
    });
    resources.RegisterTemplate(k_alienPath, &BuildAlien);
    // A builder receives the root and nothing else, so a lambda for each row supplies the side.
    resources.RegisterTemplate(k_allyRowPath, [](engine::GameObject& root) { BuildRow(root, GroupType::Ally); });
    resources.RegisterTemplate(k_enemyRowPath, [](engine::GameObject& root) { BuildRow(root, GroupType::Enemy); });
}

void AlienTemplates::BuildAlien(engine::GameObject& root) {
    engine::ResourceRegistry& resources = root.GetEngine().Resources();
    // The row places a creature from its bottom-left corner.
    engine::RectTransform& rect = root.UiRect();
    // With both anchors on one point the creature keeps the size set below instead of stretching
    // with the row.
    rect.anchorMin = rect.anchorMax = {0.f, 0.f};
    // By the header's figures this is 1060 / 5.3 = 200 wide and 420 - 170 = 250 high, the size
    // CNT_AlienContainer repeats below.
    root.SetUiRectSize({k_rowWidth / GameAlienView::k_rowSlots, k_rowHeight - GameAlienView::k_backRowRaise});

    // Both components are added before any child, because the steps below write into their fields.
    auto& view = root.AddComponent<GameAlienView>();
    auto& controller = root.AddComponent<GameAlienController>();
    controller.m_gameAlienView = view;

    // The creature's parts hang under this object and not under the root, so they can be moved or
    // hidden while the root keeps its place in the row.
    engine::GameObject& visual = Stretched(root, "CNT_Visual");
    view.m_visual = visual;

    engine::GameObject& marker = PopupLayout::Child(visual, "CNT_Select", {0.f, -70.f}, {200.f, 70.f});
    engine::GameObject& focus = Stretched(marker, "CNT_Focus");
    view.m_focusImage = PopupLayout::AddImage(focus, "TargetMarker", engine::Color::White());
    view.m_focus = focus;
    view.m_selectContainer = marker;
    marker.SetActive(false);

    engine::GameObject& container = PopupLayout::Child(visual, "CNT_AlienContainer", {}, {200.f, 250.f});
    view.m_alienContainer = container;
    engine::GameObject& image = PopupLayout::Child(container, "IMG_Alien", {0.f, 20.f}, {600.f, 600.f});
    view.m_alienCanvas = SortedCanvas(image);
    // The body takes taps and long presses; its skeleton, a child, leaves them to it.
    view.m_alienImage = PopupLayout::AddImage(image, "AlienPlaceholder", engine::Color::White(), true);
    controller.ButtonEvents = image.AddComponent<shell::ButtonEvents>();

    engine::GameObject& stun = PopupLayout::Child(visual, "FX_Stun", {0.f, 110.f}, {120.f, 50.f});
    PopupLayout::AddImage(stun, "StunStars", {1.f, 0.95f, 0.5f, 1.f});
    stun.SetActive(false);
    view.m_stunEffect = stun;

    BuildBars(visual, view, controller);

    engine::GameObject& collector = PopupLayout::Child(visual, "CNT_Collector", {0.f, 150.f}, {70.f, 70.f});
    view.m_collectPointCanvas = SortedCanvas(collector);
    view.m_collector = collector;
    // The glow is built before the collect point and the amount, so that both are drawn over it.
    BuildChargeGlow(collector, view);
    engine::GameObject& point = Stretched(collector, "IMG_CollectPoint");
    view.m_collectPoint = PopupLayout::AddImage(point, "");
    view.m_collectedAmount = AddText(collector, "TXT_Collected", {0.f, -50.f}, {80.f, 36.f}, 30.f);
    collector.SetActive(false);

    view.m_victoryEffect = resources.Load<engine::ObjectTemplate>(k_victoryEffectPath);
    view.m_alienMaterial = resources.Load<engine::Material>(k_skeletonMaterialPath);
    view.m_fireAlienMaterial = resources.Load<engine::Material>(k_fireSkeletonMaterialPath);
    // The sliders were built with entry 0 whatever the element is; the view gets the full lists so
    // that the matching colour can be set later.
    view.m_hpColors = k_energyColors;
    view.m_hpProgressColors = k_trailingColors;
}

void AlienTemplates::BuildRow(engine::GameObject& root, GroupType side) {
    // A side other than Ally gets the enemy name. Tutorials look the rows up by these names.
    root.SetName(side == GroupType::Ally ? "CNT_AllyAliens" : "CNT_EnemyAliens");
    engine::RectTransform& rect = root.UiRect();
    // Creatures stand at x and y from the row's bottom-left corner.
    rect.pivot = {0.f, 0.f};
    root.SetUiRectSize({k_rowWidth, k_rowHeight});
    // No child is created here, since a row's children have to be its creatures only.
    auto& group = root.AddComponent<GameAlienGroup>();
    group.m_groupType = side;
    const auto alien = root.GetEngine().Resources().Load<engine::ObjectTemplate>(k_alienPath);
    // Both template arguments get the same creature.
    group.SetAlienTemplates(alien, alien);
}

}  // namespace battle
