/*
 * Builds the cross, colour bomb, trail and match effects in code and registers a builder for each.
 * Register makes the sprites and animator controllers once, and each builder shares its set among
 * all the objects it builds. The cross, bomb and match builders make one inactive variant per
 * element and hand the list, in k_elementWords order, to the component on the root. The trail is
 * registered first because the bomb's builder loads it by path.
 */
#include "board/view/EffectTemplates.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/view/ColorbombComponent.h"
#include "board/view/ColorbombTrail.h"
#include "board/view/MatchVFXComponent.h"
#include "board/view/SpecialComponent.h"
#include "board/view/VfxElement.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ResourceRegistry.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/draw/PlaceholderArt.h"
#include "engine/effects/Animator.h"
#include "engine/effects/AnimatorController.h"
#include "engine/effects/LineRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SpriteRenderer.h"

namespace board {
namespace {

// In element order: Fire, Water, Plant, Light, Shadow.
constexpr std::array<const char*, 5> k_elementWords = {"Fire", "Water", "Plant", "Light", "Shadow"};

using Variants = std::vector<engine::Ref<engine::GameObject>>;
using Sprites = std::array<std::shared_ptr<engine::Sprite>, k_elementWords.size()>;

// Texture and sprite carry the same name, which decides the placeholder art, and the rectangle
// covers the whole square texture.
std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name) {
    constexpr int k_pixels = EffectTemplates::k_effectPixels;
    auto texture = std::make_shared<engine::Texture>(name, k_pixels, k_pixels);
    return std::make_shared<engine::Sprite>(
        name, texture, engine::Rect{0.f, 0.f, static_cast<float>(k_pixels), static_cast<float>(k_pixels)});
}

// "FX_Orb_<kind>_<element>": an orb name with an element word takes the
// element's colour, and the kind word picks the shape.
Sprites MakeSprites(const std::string& kind) {
    Sprites sprites;
    // The index keeps sprites, colours and variants in step: for the kind "Bomb", i = 1 gives
    // "FX_Orb_Bomb_Water".
    for (std::size_t i = 0; i < k_elementWords.size(); ++i) {
        sprites[i] = MakeSprite("FX_Orb_" + kind + "_" + k_elementWords[i]);
    }
    return sprites;
}

std::shared_ptr<const engine::AnimatorController> MakeAnimator(const std::string& name, float idleLength,
                                                               float explodeLength) {
    std::vector<engine::AnimatorState> states{{"Idle", idleLength, true, {}}, {"Explode", explodeLength, false, {}}};
    // The names must match the states above. The reset trigger is the only transition listed out
    // of Explode, so a variant has to receive it before it can explode again.
    std::vector<engine::AnimatorTransition> transitions{
        {"Idle", "Explode", SpecialComponent::k_explodeTrigger, std::nullopt},
        {"Explode", "Idle", SpecialComponent::k_resetTrigger, std::nullopt},
    };
    return std::make_shared<engine::AnimatorController>(name, std::move(states), std::move(transitions));
}

engine::ParticleSettings Burst(engine::Color color) {
    engine::ParticleSettings settings;
    settings.duration = EffectTemplates::k_burstDuration;
    settings.loop = false;
    settings.startLifetime = EffectTemplates::k_burstLifetime;
    settings.emissionRate = 40.f;
    // The burst does not start by itself when its object appears. BuildCross gives the variant's
    // VfxElement a reference to it.
    settings.playOnAwake = false;
    settings.startColor = color;
    settings.startSize = 0.3f;
    return settings;
}

// The bomb sparkles for as long as it sits on the board.
engine::ParticleSettings Sparkle(engine::Color color) {
    engine::ParticleSettings settings;
    settings.loop = true;
    settings.duration = 1.f;
    settings.startLifetime = 0.5f;
    // At 8 particles a second, each living 0.5 s, about 4 are alive at a time.
    settings.emissionRate = 8.f;
    settings.startColor = color;
    settings.startSize = 0.15f;
    // Keeps the sparkles inside the board's masks, like the sprites of the orbs.
    settings.maskInteraction = engine::SpriteMaskInteraction::VisibleInsideMask;
    return settings;
}

engine::GameObject& AddVariant(engine::GameObject& root, const std::string& name,
                               const std::shared_ptr<engine::Sprite>& sprite) {
    engine::GameObject& variant = root.CreateChild(name);
    auto& renderer = variant.AddComponent<engine::SpriteRenderer>();
    renderer.SetSprite(sprite);
    renderer.SetSortingOrder(EffectTemplates::k_effectSortingOrder);
    // Variants start switched off, so a new effect shows no element until one is chosen.
    variant.SetActive(false);
    return variant;
}

// Looked up by the element's word, so the particles match the sprite made from the same word.
// `element` must be below 5, as the index is not checked.
engine::Color ElementColor(std::size_t element) {
    return engine::PlaceholderArt::ElementColor(k_elementWords[element]);
}

void BuildCross(engine::GameObject& root, const Sprites& sprites,
                const std::shared_ptr<const engine::AnimatorController>& animator) {
    Variants variants;
    for (std::size_t i = 0; i < k_elementWords.size(); ++i) {
        engine::GameObject& variant = AddVariant(root, std::string("Cross_") + k_elementWords[i], sprites[i]);
        variant.AddComponent<engine::Animator>(animator);
        // The particles hang under the variant, so they are shown and hidden together with it.
        engine::GameObject& particles = variant.CreateChild("Particles");
        auto& burst = particles.AddComponent<engine::ParticleSystem>(Burst(ElementColor(i)));
        variant.AddComponent<VfxElement>().m_particleSystems = {engine::Ref<engine::ParticleSystem>(burst)};
        // The position in the list stands for the element, so variants must be added in loop order
        // and none may be skipped.
        variants.emplace_back(variant);
    }
    root.AddComponent<SpecialComponent>().m_elements = std::move(variants);
}

void BuildColorbomb(engine::GameObject& root, const Sprites& sprites,
                    const std::shared_ptr<const engine::AnimatorController>& animator) {
    Variants variants;
    for (std::size_t i = 0; i < k_elementWords.size(); ++i) {
        engine::GameObject& variant = AddVariant(root, std::string("Colorbomb_") + k_elementWords[i], sprites[i]);
        variant.AddComponent<engine::Animator>(animator);
        variant.CreateChild("Particles").AddComponent<engine::ParticleSystem>(Sparkle(ElementColor(i)));
        variants.emplace_back(variant);
    }
    // ColorbombComponent derives from SpecialComponent, so it takes the same kind of element list
    // as the cross.
    auto& bomb = root.AddComponent<ColorbombComponent>();
    bomb.m_elements = std::move(variants);
    // The trail's path must be registered by the time this runs. If the template is null, Explode
    // sends no trails but still runs its timers.
    bomb.m_colorbombTrail =
        root.GetEngine().Resources().Load<engine::ObjectTemplate>(EffectTemplates::k_colorbombTrailPath);
}

void BuildTrail(engine::GameObject& root) {
    // This child is the moving end: ColorbombTrail tweens it and copies its local position to
    // point 1 of the line.
    engine::GameObject& end = root.CreateChild("DestPoint");
    auto& line = root.AddComponent<engine::LineRenderer>();
    // Its points are local positions (see ColorbombTrail::SetPoints).
    line.SetUseWorldSpace(false);
    // Both points start at the origin, so the line has no length until SetPoints moves them.
    line.SetPositions({engine::Vector3{0.f, 0.f, 0.f}, engine::Vector3{0.f, 0.f, 0.f}});
    // The line narrows from 0.2 at the bomb to 0.05 at the moving end, where it also fades to half
    // opacity.
    line.SetStartWidth(0.2f);
    line.SetEndWidth(0.05f);
    line.SetStartColor(engine::Color{1.f, 1.f, 1.f, 1.f});
    line.SetEndColor(engine::Color{1.f, 1.f, 1.f, 0.5f});
    auto& trail = root.AddComponent<ColorbombTrail>();
    trail._destPoint = engine::Ref<engine::GameObject>(end);
    trail._lineRenderer = engine::Ref<engine::LineRenderer>(line);
}

// These variants are sprites only, with neither an animator nor particles, so the builder needs no
// controller.
void BuildMatchVfx(engine::GameObject& root, const Sprites& sprites) {
    Variants variants;
    for (std::size_t i = 0; i < k_elementWords.size(); ++i) {
        variants.emplace_back(AddVariant(root, std::string("Match_") + k_elementWords[i], sprites[i]));
    }
    root.AddComponent<MatchVFXComponent>().m_elements = std::move(variants);
}

}  // namespace

void EffectTemplates::Register(engine::ResourceRegistry& resources) {
    resources.RegisterTemplate(k_colorbombTrailPath, &BuildTrail);

    const auto crossAnimator = MakeAnimator("AC_SpecialCross", k_crossIdleLength, k_crossExplodeLength);
    // The sprites are made in the capture, once when Register runs and not at each build. The
    // lambda holds its own shared pointers, so sprites and controller live at least as long as the
    // builder.
    resources.RegisterTemplate(k_crossPath, [sprites = MakeSprites("Cross"), crossAnimator](engine::GameObject& root) {
        BuildCross(root, sprites, crossAnimator);
    });

    const auto bombAnimator = MakeAnimator("AC_Colorbomb", k_colorbombIdleLength, k_colorbombExplodeLength);
    resources.RegisterTemplate(k_colorbombPath,
                               [sprites = MakeSprites("Bomb"), bombAnimator](engine::GameObject& root) {
                                   BuildColorbomb(root, sprites, bombAnimator);
                               });

    resources.RegisterTemplate(
        k_matchVfxPath, [sprites = MakeSprites("Match")](engine::GameObject& root) { BuildMatchVfx(root, sprites); });
}

}  // namespace board
