/*
 * Builds the battle's floating texts, projectiles with their hit and flash effects, essence
 * pickup, creature card and element chart in code. Register files the materials and builders in
 * the resource registry; the Add functions and BuildProjectile load from it by path, so it has to
 * run before them. The path functions serve both sides, which keeps registering and loading in
 * step. Each builder creates the child objects first and then connects them to the component that
 * drives them, and the card and the chart end up hidden until they are opened.
 */
#include "battle/view/BattleTemplates.h"

#include <array>
#include <memory>
#include <utility>

#include "battle/view/AlienTooltipController.h"
#include "battle/view/AlienTooltipView.h"
#include "battle/view/DNAController.h"
#include "battle/view/DNAResources.h"
#include "battle/view/DNAView.h"
#include "battle/view/ElementDamageTooltip.h"
#include "battle/view/ElementList.h"
#include "battle/view/GameAlienResources.h"
#include "battle/view/InGameTextManager.h"
#include "battle/view/ProjectileManager.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ResourceRegistry.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Material.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"
#include "shell/widgets/RebuildLayout.h"

namespace battle {
namespace {

using board::ElementType;
using shell::PopupLayout;

// The four kinds of floating text, each with a main and a shadow look.
constexpr std::array<const char*, 4> k_textKinds = {"Strong", "Weak", "Damage", "Absorb"};
// Above the creatures' canvases (the front row draws at 3).
constexpr int k_cardSortingOrder = 20;

// The same word goes into object names, sprite names and resource paths, so a change to it reaches
// all of them.
std::string Word(ElementType element) { return data::PropsData::ElementName(element); }

// A world sprite of `pixels` square, 100 pixels to the unit.
std::shared_ptr<engine::Sprite> WorldSprite(const std::string& name, int pixels) {
    // At 100 pixels to the unit, the 60-pixel projectile is 0.6 units wide and the 80-pixel
    // effects are 0.8.
    auto texture = std::make_shared<engine::Texture>(name, pixels, pixels);
    return std::make_shared<engine::Sprite>(
        name, texture, engine::Rect{0.f, 0.f, static_cast<float>(pixels), static_cast<float>(pixels)});
}

// There is no texture behind this sprite; it carries a name and a square rect of `size`.
std::shared_ptr<engine::Sprite> UiSprite(const std::string& name, float size) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, size, size});
}

std::vector<std::shared_ptr<engine::Sprite>> ElementSprites(const std::string& prefix, float size) {
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    // The list follows k_elementsInOrder, so index i is the i-th element there and not necessarily
    // the enum's value.
    for (ElementType element : k_elementsInOrder) sprites.push_back(UiSprite(prefix + Word(element), size));
    return sprites;
}

// "Damage" has no line of its own and falls through to white, as an unknown kind would.
engine::Color TextColor(const std::string& kind) {
    if (kind == "Strong") return {1.f, 0.35f, 0.21f, 1.f};
    if (kind == "Weak") return {0.6f, 0.64f, 0.69f, 1.f};
    if (kind == "Absorb") return {0.49f, 1.f, 0.42f, 1.f};
    return engine::Color::White();
}

std::shared_ptr<engine::Material> TextMaterial(const std::string& kind, bool shadow) {
    auto material = std::make_shared<engine::Material>("FloatingText" + kind + (shadow ? "Shadow" : ""));
    if (shadow) {
        // The shadow look ignores the kind: the four shadow materials differ in name alone, while
        // the main looks differ in face colour.
        material->SetColor("_FaceColor", {0.f, 0.f, 0.f, 0.7f});
        material->SetColor("_UnderlayColor", {0.f, 0.f, 0.f, 0.5f});
        material->SetFloat("_UnderlayOffsetY", -1.f);
    } else {
        material->SetColor("_FaceColor", TextColor(kind));
        material->SetColor("_OutlineColor", {0.1f, 0.1f, 0.12f, 1.f});
        material->SetFloat("_OutlineWidth", 0.2f);
    }
    return material;
}

// A headless particle system: `duration` seconds of emission (looping or
// not) of particles living `lifetime` seconds.
engine::ParticleSystem& AddParticles(engine::GameObject& object, float duration, bool loop, float lifetime, float rate,
                                     engine::Color color) {
    // Size and speed are fixed here for the projectile's trail and head and for the hit and flash
    // effects; a caller chooses only time, rate and colour.
    engine::ParticleSettings settings;
    settings.duration = duration;
    settings.loop = loop;
    settings.startLifetime = lifetime;
    settings.emissionRate = rate;
    settings.startColor = color;
    settings.startSize = 0.3f;
    settings.startSpeed = 0.5f;
    return object.AddComponent<engine::ParticleSystem>(settings);
}

engine::ObjectTemplate::Builder EffectBuilder(std::string spriteName, float duration) {
    // Made once, outside the lambda, which keeps it alive through the shared pointer. Each effect
    // built from this template shows the same sprite object.
    auto sprite = WorldSprite(spriteName, 80);
    return [sprite, duration](engine::GameObject& root) {
        auto& renderer = root.AddComponent<engine::SpriteRenderer>();
        renderer.SetSprite(sprite);
        renderer.SetSortingOrder(5);
        // Particles live half as long as the emission lasts. A hit of 0.6 s emits about 24, the
        // last gone by 0.9 s; a flash of 0.3 s emits about 12, the last gone by 0.45 s.
        AddParticles(root, duration, false, duration * 0.5f, 40.f, engine::Color::White());
    };
}

engine::Label& Text(engine::GameObject& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                    float fontSize) {
    engine::GameObject& object = PopupLayout::Child(parent, std::move(name), position, size);
    return PopupLayout::AddLabel(object, "", fontSize);
}

// The box is square, with `size` as both width and height.
engine::Image& Icon(engine::GameObject& parent, std::string name, engine::Vector2 position, float size,
                    const std::string& sprite) {
    engine::GameObject& object = PopupLayout::Child(parent, std::move(name), position, {size, size});
    return PopupLayout::AddImage(object, sprite);
}

}  // namespace

// Register and AddInGameTextManager both take the path from here. "Strong" with a shadow gives
// "Battle/Materials/FloatingTextStrongShadow".
std::string BattleTemplates::TextMaterialPath(const std::string& kind, bool shadow) {
    return "Battle/Materials/FloatingText" + kind + (shadow ? "Shadow" : "");
}

// Count is not an element with a projectile, so it gets an empty path, as it does for the hit and
// the flash. A caller that may hold Count has to check for that before loading.
std::string BattleTemplates::ProjectilePath(ElementType element) {
    return element == ElementType::Count ? std::string() : "Battle/Projectiles/Projectile" + Word(element);
}

std::string BattleTemplates::ProjectileHitPath(ElementType element) {
    return element == ElementType::Count ? std::string() : "Battle/Projectiles/Hit" + Word(element);
}

std::string BattleTemplates::ProjectileFlashPath(ElementType element) {
    return element == ElementType::Count ? std::string() : "Battle/Projectiles/Flash" + Word(element);
}

// Hit and flash are registered ahead of the projectile of the same element, whose builder loads
// both.
void BattleTemplates::Register(engine::ResourceRegistry& resources) {
    for (const char* kind : k_textKinds) {
        resources.RegisterAsset(TextMaterialPath(kind, false), TextMaterial(kind, false));
        resources.RegisterAsset(TextMaterialPath(kind, true), TextMaterial(kind, true));
    }
    resources.RegisterTemplate(k_floatingTextPath, &BuildFloatingText);
    for (ElementType element : k_elementsInOrder) {
        resources.RegisterTemplate(ProjectileHitPath(element), EffectBuilder("HitOrb" + Word(element), 0.6f));
        resources.RegisterTemplate(ProjectileFlashPath(element), EffectBuilder("FlashOrb" + Word(element), 0.3f));
        // The element is captured by value, because the builder is kept after the loop variable is
        // gone.
        resources.RegisterTemplate(ProjectilePath(element),
                                   [element](engine::GameObject& root) { BuildProjectile(root, element); });
    }
    resources.RegisterTemplate(k_dnaPickupPath, &BuildDNAPickup);
    resources.RegisterTemplate(k_alienTooltipPath, &BuildAlienTooltip);
    resources.RegisterTemplate(k_elementChartPath, &BuildElementChart);
}

void BattleTemplates::BuildFloatingText(engine::GameObject& root) {
    root.UiRect();
    root.SetUiRectSize({k_textWidth, k_textHeight});
    // The outer label is the shadow, drawn first; its child, the main look, a
    // little above it.
    PopupLayout::AddLabel(root, "", k_textFontSize).SetWordWrapping(false);
    engine::GameObject& main = root.CreateChild("TXT_Main");
    shell::SceneTable::Stretch(main);
    main.UiRect().anchoredPosition = {0.f, 4.f};
    // Size and wrapping have to equal those of the shadow label, or the two copies of a text would
    // no longer line up.
    PopupLayout::AddLabel(main, "", k_textFontSize).SetWordWrapping(false);
}

// Adds the manager and gives it the text template and a main and a shadow material for each kind.
// The registry of the object's own engine must already hold these paths.
InGameTextManager& BattleTemplates::AddInGameTextManager(engine::GameObject& object) {
    engine::ResourceRegistry& resources = object.GetEngine().Resources();
    auto& manager = object.AddComponent<InGameTextManager>();
    manager.m_textTemplate = resources.Load<engine::ObjectTemplate>(k_floatingTextPath);
    // The manager's own object is the parent for the pooled texts.
    manager.m_poolParent = object;
    // The kind names here have to match k_textKinds, since Register builds the stored paths from
    // that list.
    manager.m_strongMaterial = resources.Load<engine::Material>(TextMaterialPath("Strong", false));
    manager.m_strongShadowMaterial = resources.Load<engine::Material>(TextMaterialPath("Strong", true));
    manager.m_weakMaterial = resources.Load<engine::Material>(TextMaterialPath("Weak", false));
    manager.m_weakShadowMaterial = resources.Load<engine::Material>(TextMaterialPath("Weak", true));
    manager.m_damageMaterial = resources.Load<engine::Material>(TextMaterialPath("Damage", false));
    manager.m_damageShadowMaterial = resources.Load<engine::Material>(TextMaterialPath("Damage", true));
    manager.m_absorbMaterial = resources.Load<engine::Material>(TextMaterialPath("Absorb", false));
    manager.m_absorbShadowMaterial = resources.Load<engine::Material>(TextMaterialPath("Absorb", true));
    return manager;
}

DNAResources& BattleTemplates::AddDNAResources(engine::GameObject& object) {
    auto& dna = object.AddComponent<DNAResources>();
    // One sprite for each element, in the order of k_elementsInOrder.
    dna.m_dnaSprites = ElementSprites("Essence", 100.f);
    return dna;
}

GameAlienResources& BattleTemplates::AddGameAlienResources(engine::GameObject& object) {
    auto& looks = object.AddComponent<GameAlienResources>();
    // These colours are written out by hand, while the sprite lists below follow
    // k_elementsInOrder, so a change to that order has to be repeated here. The hues run red,
    // blue, green, yellow, purple, as in the energy bar colours of AlienTemplates.
    looks.m_alienColor = {{0.9f, 0.31f, 0.2f, 1.f},
                          {0.2f, 0.47f, 0.9f, 1.f},
                          {0.27f, 0.71f, 0.27f, 1.f},
                          {0.94f, 0.82f, 0.24f, 1.f},
                          {0.51f, 0.27f, 0.67f, 1.f}};
    looks.m_alienTypeSprites = ElementSprites("CreatureIcon", 60.f);
    looks.m_alienLifeBar = ElementSprites("CreatureLifeBar", 200.f);
    looks.m_alienLevelSprite = ElementSprites("CreatureLevel", 60.f);
    return looks;
}

// Puts the orb sprite on the root and two particle systems on children, then gives the
// ProjectileManager both systems and the templates for its hit and flash.
void BattleTemplates::BuildProjectile(engine::GameObject& root, ElementType element) {
    engine::ResourceRegistry& resources = root.GetEngine().Resources();
    const engine::Color color = engine::Color::White();
    auto& renderer = root.AddComponent<engine::SpriteRenderer>();
    renderer.SetSprite(WorldSprite("ProjectileOrb" + Word(element), 60));
    // The same order as the hit and flash effects, above the creatures' 2 and 3 and below the
    // card's 20.
    renderer.SetSortingOrder(5);
    // The trail outlasts the flight (k_attackDuration, 0.5 s) only by its
    // particles' lifetime, so the spent projectile goes soon after its impact.
    engine::GameObject& trail = root.CreateChild("PS_Trail");
    // Emission of 0.5 s plus a lifetime of 0.2 s ends the trail about 0.7 s after it starts, with
    // some 20 particles emitted. A longer lifetime would keep the spent projectile around for
    // longer.
    engine::ParticleSystem& trailParticles = AddParticles(trail, 0.5f, false, 0.2f, 40.f, color);
    engine::GameObject& head = root.CreateChild("PS_Head");
    // The head loops, so it does not run out by itself as the trail does; it emits until it is
    // stopped or its object goes.
    engine::ParticleSystem& headParticles = AddParticles(head, 1.f, true, 0.15f, 30.f, color);
    auto& projectile = root.AddComponent<ProjectileManager>();
    projectile.m_particleSystem = trailParticles;
    projectile.m_particlesExplote = headParticles;
    // Both paths come from the same element as the sprite, so it must not be Count, for which they
    // are empty.
    projectile.hit = resources.Load<engine::ObjectTemplate>(ProjectileHitPath(element));
    projectile.flash = resources.Load<engine::ObjectTemplate>(ProjectileFlashPath(element));
}

void BattleTemplates::BuildDNAPickup(engine::GameObject& root) {
    root.UiRect();
    root.SetUiRectSize({200.f, 200.f});
    engine::Image& image = Icon(root, "IMG_DNA", {0.f, 10.f}, 100.f, "");
    engine::Label& amount = Text(root, "TXT_Amount", {0.f, -65.f}, {200.f, 50.f}, 40.f);
    // Both texts start fully transparent and appear once their alpha is raised.
    amount.SetAlpha(0.f);
    engine::Label& egg = Text(root, "TXT_Egg", {0.f, 75.f}, {200.f, 50.f}, 36.f);
    // The text is looked up while the pickup is being built, so a later change of language does
    // not reach this label.
    egg.SetText(shell::LocKit::Instance().Get("#battle_egg_dropped"));
    egg.SetAlpha(0.f);
    // The egg text also starts at zero width and height, so raising its alpha alone does not make
    // it visible. The z scale stays at 1.
    egg.GetGameObject().SetLocalScale({0.f, 0.f, 1.f});
    auto& view = root.AddComponent<DNAView>();
    view.m_dnaImage = image;
    view.m_amountText = amount;
    view.m_eggText = egg;
    // The controller sits beside the view on the root and reaches the image and the texts through
    // it.
    root.AddComponent<DNAController>().m_dnaView = view;
}

// Builds the card as a child of the root, with the view on the card and the controller on the
// root. The nesting of the weakness and ultimate sections matters, because AlienTooltipView finds
// the objects to hide by counting parents.
void BattleTemplates::BuildAlienTooltip(engine::GameObject& root) {
    root.UiRect();
    engine::GameObject& card = PopupLayout::Child(root, "CNT_Tooltip", {0.f, 320.f}, {k_cardWidth, k_cardHeight});
    // A canvas of its own with order 20 draws the card over creatures of both rows, wherever the
    // root lies in the tree.
    engine::Canvas& canvas = card.AddComponent<engine::Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(k_cardSortingOrder);
    engine::GameObject& frame = PopupLayout::Child(card, "IMG_Frame", {}, {k_cardWidth, k_cardHeight});
    PopupLayout::AddImage(frame, "CardFrame", PopupLayout::k_panelColor);

    auto& view = card.AddComponent<AlienTooltipView>();
    view.m_tittleElementSprite = Icon(frame, "IMG_Element", {-165.f, 215.f}, 60.f, "");
    view.m_nameText = Text(frame, "TXT_Name", {20.f, 215.f}, {300.f, 60.f}, 44.f);
    view.m_level = Text(frame, "TXT_Level", {0.f, 160.f}, {300.f, 40.f}, 32.f);
    // This icon looks the same for each creature, so the view keeps no reference to it; the
    // attack, weakness, cost and power icons are alike in this.
    Icon(frame, "IMG_Energy", {-160.f, 100.f}, 50.f, "IconEnergy");
    view.m_energyText = Text(frame, "TXT_Energy", {-80.f, 100.f}, {110.f, 50.f}, 36.f);
    Icon(frame, "IMG_Attack", {40.f, 100.f}, 50.f, "IconAttack");
    view.m_attackText = Text(frame, "TXT_Attack", {120.f, 100.f}, {110.f, 50.f}, 36.f);

    // Has to stay the direct parent of IMG_Weakness, since the view toggles the object one step
    // above that icon. The label icon beside it then disappears with it.
    engine::GameObject& weakness = PopupLayout::Child(frame, "CNT_Weakness", {0.f, 30.f}, {380.f, 70.f});
    Icon(weakness, "IMG_WeakTo", {-50.f, 0.f}, 50.f, "IconWeakness");
    view.m_elementSprite = Icon(weakness, "IMG_Weakness", {30.f, 0.f}, 60.f, "");

    engine::GameObject& ultimate = PopupLayout::Child(frame, "CNT_Ultimate", {0.f, -140.f}, {380.f, 240.f});
    view.m_ultimateImage = Icon(ultimate, "IMG_Ultimate", {-130.f, 60.f}, 80.f, "");
    view.m_ultTypeText = Text(ultimate, "TXT_UltType", {50.f, 80.f}, {260.f, 40.f}, 30.f);
    view.m_ultSpeedText = Text(ultimate, "TXT_UltSpeed", {50.f, 40.f}, {260.f, 40.f}, 30.f);
    // This extra level puts TXT_UltCost two steps below CNT_Ultimate, the distance the view walks
    // to hide the section of a creature whose ultimate power is 0.
    engine::GameObject& cost = PopupLayout::Child(ultimate, "CNT_Cost", {0.f, -50.f}, {380.f, 50.f});
    Icon(cost, "IMG_Cost", {-150.f, 0.f}, 40.f, "IconUltimateCost");
    view.m_ultCostText = Text(cost, "TXT_UltCost", {-80.f, 0.f}, {100.f, 50.f}, 32.f);
    Icon(cost, "IMG_Power", {30.f, 0.f}, 40.f, "IconUltimatePower");
    view.m_ultPowerText = Text(cost, "TXT_UltPower", {100.f, 0.f}, {100.f, 50.f}, 32.f);

    // One picture for each case of the switch in AlienTooltipView::FillAlienData.
    view.m_attackAreaSprite = UiSprite("UltimateAttackArea", 80.f);
    view.m_attackSingleSprite = UiSprite("UltimateAttackSingle", 80.f);
    view.m_healAreaSprite = UiSprite("UltimateHealArea", 80.f);
    view.m_healSingleSprite = UiSprite("UltimateHealSingle", 80.f);
    view.m_rebuildLayout = frame.AddComponent<shell::RebuildLayout>();

    // The controller stays outside the card it hides, so it sits on an object that hiding the card
    // leaves active.
    auto& controller = root.AddComponent<AlienTooltipController>();
    controller.m_alienTooltipView = view;
    controller.m_tooltipGO = card;
    controller.m_parentGO = card;
    // The card starts hidden; ShowTooltip(true) activates it through m_parentGO.
    card.SetActive(false);
}

void BattleTemplates::BuildElementChart(engine::GameObject& root) {
    // The name comes from the component's own constant, so code that looks the chart up by that
    // constant finds it.
    root.SetName(ElementDamageTooltip::k_objectName);
    root.UiRect();
    root.SetUiRectSize({700.f, 560.f});
    engine::GameObject& panel = PopupLayout::Child(root, "IMG_Panel", {}, {700.f, 560.f});
    // The panel takes raycasts, so a tap on it does not reach what lies behind the chart.
    PopupLayout::AddImage(panel, "ElementChartPanel", PopupLayout::k_panelColor, true);
    const shell::LocKit& texts = shell::LocKit::Instance();
    // Each arrow points from an element to the one it beats.
    struct Place {
        ElementType element;
        const char* name;  // the element's text key
        engine::Vector2 position;
    };
    // Three elements form a triangle with Plant at the lower point, and Light and Shadow stand as
    // a pair beneath it. The arrows below are placed by these coordinates, so moving an element
    // means moving its arrows too.
    const std::array<Place, 5> places = {{{ElementType::Fire, "#element_Fire", {-170.f, 150.f}},
                                          {ElementType::Water, "#element_Water", {170.f, 150.f}},
                                          {ElementType::Plant, "#element_Plant", {0.f, -20.f}},
                                          {ElementType::Light, "#element_Light", {-170.f, -190.f}},
                                          {ElementType::Shadow, "#element_Shadow", {170.f, -190.f}}}};
    for (const Place& place : places) {
        // The word names the objects and the sprite, while the text shown to the player comes from
        // the separate key in `name`.
        const std::string word = Word(place.element);
        engine::GameObject& cell = PopupLayout::Child(panel, "CNT_" + word, place.position, {160.f, 150.f});
        Icon(cell, "IMG_" + word, {0.f, 20.f}, 100.f, "CreatureIcon" + word);
        engine::Label& name = Text(cell, "TXT_" + word, {0.f, -55.f}, {160.f, 40.f}, 30.f);
        name.SetText(texts.Get(place.name));
    }
    struct Arrow {
        const char* name;
        engine::Vector2 position;
        float degrees;
    };
    // An arrow stands midway between its two elements and is turned from the winner to the loser,
    // 0 degrees pointing right. Fire at (-170, 150) and Plant at (0, -20) have their middle at
    // (-85, 65), and the way from one to the other runs right and down, hence -45. Light and
    // Shadow beat each other and share one arrow.
    const std::array<Arrow, 4> arrows = {{{"IMG_WaterBeatsFire", {0.f, 150.f}, 180.f},
                                          {"IMG_FireBeatsPlant", {-85.f, 65.f}, -45.f},
                                          {"IMG_PlantBeatsWater", {85.f, 65.f}, 45.f},
                                          {"IMG_LightShadow", {0.f, -190.f}, 0.f}}};
    for (const Arrow& arrow : arrows) {
        engine::GameObject& object = PopupLayout::Child(panel, arrow.name, arrow.position, {120.f, 30.f});
        // Turning about z keeps the arrow flat in the plane of the panel.
        object.SetLocalEulerAngles({0.f, 0.f, arrow.degrees});
        PopupLayout::AddImage(object, "ElementChartArrow", {0.95f, 0.9f, 0.75f, 1.f});
    }
    // Added before the close button, whose click is bound to this component's HideElementTooltip.
    auto& chart = root.AddComponent<ElementDamageTooltip>();
    engine::GameObject& close = PopupLayout::Child(panel, "BTN_Close", {300.f, 230.f}, {80.f, 80.f});
    PopupLayout::OnClick(&PopupLayout::AddButton(close, "ButtonClose", PopupLayout::k_cancelColor, "X", 44.f), chart,
                         &ElementDamageTooltip::HideElementTooltip);
    // The chart starts hidden as a whole, since the root itself is deactivated.
    root.SetActive(false);
}

}  // namespace battle
