#pragma once

#if KARVO_DEVTOOLS

#include <memory>
#include <string_view>

#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class Scene;
class SceneManager;
}  // namespace engine

namespace board {

// A developer preview of the cross explosion for each element: buttons pick
// a variant and play it.
class special_cross_test : public shell::BaseComponent {
public:
    static constexpr std::string_view k_sceneName = "SpecialCrossTest";

    // The scene: a camera, one cross effect whose variants this previews, and
    // a button per element plus "Play".
    static void Register(engine::SceneManager& scenes);
    static void Build(engine::Scene& scene);

    // Resettt, then select and show that variant.
    void Plant();
    void Fire();
    void Water();
    void Dark();
    void Light();
    // Hides all five.
    void Resettt();
    // "Explode" on the selected variant's animator and its particles, which
    // hide it when they end.
    void Play();

    engine::GameObject* SelectedElement() const { return m_selectedElement.Get(); }

    engine::Ref<engine::GameObject> plant;
    engine::Ref<engine::GameObject> fire;
    engine::Ref<engine::GameObject> water;
    engine::Ref<engine::GameObject> dark;
    engine::Ref<engine::GameObject> light;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<special_cross_test>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void Select(const engine::Ref<engine::GameObject>& variant);

    engine::Ref<engine::GameObject> m_selectedElement;
};

}  // namespace board

#endif
