/*
 * Builds a developer scene in which the cross effect can be watched one element at a time. Build
 * places a single effect, copies its five element variants into the preview component and wires
 * six buttons to that component's methods. An element button goes through Select, which hides the
 * variants, remembers the chosen one and shows it. Play acts on the remembered variant, so an
 * element has to be picked first.
 */
#include "board/view/special_cross_test.h"

#if KARVO_DEVTOOLS

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "board/view/EffectTemplates.h"
#include "board/view/SpecialComponent.h"
#include "board/view/VfxElement.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ResourceRegistry.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/effects/Animator.h"
#include "engine/input/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "logging/Logger.h"
#include "shell/SceneTable.h"
#include "shell/UiParts.h"

namespace board {

void special_cross_test::Register(engine::SceneManager& scenes) { scenes.Register(std::string(k_sceneName), &Build); }

void special_cross_test::Build(engine::Scene& scene) {
    engine::Engine& engine = scene.GetEngine();
    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag(engine::Camera::k_mainCameraTag);
    cameraObject.SetPosition({0.f, 0.f, -10.f});
    cameraObject.AddComponent<engine::Camera>().SetOrthographicSize(5.f);
    scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();

    engine::GameObject& root = scene.CreateObject("SpecialCrossTest");
    auto& preview = root.AddComponent<special_cross_test>();
    // The game registers the board's effects with the battle scene; the preview
    // also opens on its own.
    if (!engine.Resources().Load<engine::ObjectTemplate>(EffectTemplates::k_crossPath)) {
        // Registering only after a failed load leaves the effects alone when the battle scene has
        // already put them in the registry.
        EffectTemplates::Register(engine.Resources());
    }
    if (auto cross = engine.Resources().Load<engine::ObjectTemplate>(EffectTemplates::k_crossPath)) {
        engine::GameObject& effect = engine.Instantiate(*cross, &root);
        effect.SetLocalScale({2.f, 2.f, 1.f});
        // Indexes 0 to 4 are read below, hence the size check. With a shorter list or no
        // SpecialComponent the five refs stay unset, and the element buttons have nothing to show.
        if (const auto* special = effect.GetComponent<SpecialComponent>(); special && special->m_elements.size() >= 5) {
            // The variants in element order: Fire, Water, Plant, Light, Shadow.
            preview.fire = special->m_elements[0];
            preview.water = special->m_elements[1];
            preview.plant = special->m_elements[2];
            preview.light = special->m_elements[3];
            // The list's Shadow element is the one that the Dark button shows.
            preview.dark = special->m_elements[4];
        }
    } else {
        // The scene is still completed after this error; its buttons then find no variant and do
        // nothing.
        logging::Logger::Instance().Error("special_cross_test: no cross effect at " +
                                          std::string(EffectTemplates::k_crossPath));
    }

    engine::GameObject& canvasObject = scene.CreateObject("Canvas");
    shell::SceneTable::AddCanvas(canvasObject);
    canvasObject.AddComponent<engine::GraphicRaycaster>();
    // The listeners hold this Ref and read it at each click, so a click after the preview
    // component is gone does nothing.
    engine::Ref<special_cross_test> target(preview);
    const std::array<std::pair<const char*, void (special_cross_test::*)()>, 6> buttons{{
        {"Plant", &special_cross_test::Plant},
        {"Fire", &special_cross_test::Fire},
        {"Water", &special_cross_test::Water},
        {"Dark", &special_cross_test::Dark},
        {"Light", &special_cross_test::Light},
        {"Play", &special_cross_test::Play},
    }};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& [label, action] = buttons[i];
        // Three buttons to a row. Light has i = 4, so column 1 and row 1: x = -300 + 300 = 0 and y
        // = -560 - 200 = -760.
        const float x = -300.f + 300.f * static_cast<float>(i % 3);
        const float y = -560.f - 200.f * static_cast<float>(i / 3);
        engine::GameObject& buttonObject =
            shell::UiParts::Child(canvasObject, std::string(label) + "Button", {x, y}, {260.f, 150.f});
        buttonObject.AddComponent<engine::Image>().SetColor(shell::SceneTable::k_buttonColor);
        // The member pointer is copied into the listener, which runs long after this loop's locals
        // are gone.
        buttonObject.AddComponent<engine::Button>().OnClick().AddListener([target, action = action] {
            if (special_cross_test* test = target.Get()) (test->*action)();
        });
        engine::GameObject& text = buttonObject.CreateChild("Text");
        shell::SceneTable::Stretch(text);
        shell::UiParts::AddLabel(text, label, 56.f);
    }
}

void special_cross_test::Select(const engine::Ref<engine::GameObject>& variant) {
    // Hiding has to come first: Resettt covers the new variant too and would switch it off again
    // if it ran after SetActive(true).
    Resettt();
    m_selectedElement = variant;
    if (engine::GameObject* shown = variant.Get()) shown->SetActive(true);
}

void special_cross_test::Plant() { Select(plant); }
void special_cross_test::Fire() { Select(fire); }
void special_cross_test::Water() { Select(water); }
void special_cross_test::Dark() { Select(dark); }
void special_cross_test::Light() { Select(light); }

void special_cross_test::Resettt() {
    for (const engine::Ref<engine::GameObject>* variant : {&plant, &fire, &water, &dark, &light}) {
        if (engine::GameObject* object = variant->Get()) object->SetActive(false);
    }
}

void special_cross_test::Play() {
    engine::GameObject* variant = m_selectedElement.Get();
    // Null when nothing has been picked yet or when the picked object no longer exists.
    if (variant == nullptr) return;
    if (auto* animator = variant->GetComponent<engine::Animator>())
        animator->SetTrigger(SpecialComponent::k_explodeTrigger);
    // Passing true makes VfxElement deactivate the variant once its particles have stopped. Play
    // does not activate it again, so an element button must be pressed to bring it back into view.
    if (auto* vfx = variant->GetComponent<VfxElement>()) vfx->Play(true);
}

void special_cross_test::RemapReferences(const engine::CloneMap& map) {
    // The selection is remapped together with the five variants, so that a clone's Play acts on
    // the clone's own variant and not on the source's.
    for (engine::Ref<engine::GameObject>* variant : {&plant, &fire, &water, &dark, &light, &m_selectedElement}) {
        *variant = map.Remap(*variant);
    }
}

void special_cross_test::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(plant);
    fields.Reference(fire);
    fields.Reference(water);
    fields.Reference(dark);
    fields.Reference(light);
    fields.Reference(m_selectedElement);
}

}  // namespace board

#endif
