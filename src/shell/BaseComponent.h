#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace shell {

// Whether `declared` names a class whose direct base (one of them, for a class
// with several) is engine::Component. Read from the type's run-time type
// information, so a class needs no registration; the answer is cached per type.
bool DerivesDirectlyFromComponent(const std::type_info& declared);

// The declaration of a component's reference fields, one line per field:
//
//     void DeclareAssetFields(AssetFields& fields) override {
//         BaseComponent::DeclareAssetFields(fields);   // or the nearer base's
//         fields.Reference(m_icon);                     // std::shared_ptr<engine::Sprite>
//         fields.Reference(m_panel);                    // engine::Ref<engine::GameObject>
//         fields.List(m_orbs);                          // std::vector<engine::Ref<OrbView>>
//         fields.Dictionary(m_bubbles);                 // json::OrderedMap<std::string, ...>
//     }
//
// Each line drops what it declares, in order, by these rules:
// - Reference: nulled only when the declared type is exactly engine::Sprite,
//   engine::GameObject, engine::Image or engine::Texture, or a class whose
//   direct base is engine::Component (BaseComponent, BackButtonManager, a
//   checker hung beside a service). Subclasses of those are kept, and so is a
//   field declared as engine::Component itself. The declared class must be
//   complete where the line is compiled.
// - List / Dictionary: only the FIRST element (value) is looked at; the whole
//   container is emptied when it refers to a live sprite, texture, scene object
//   or component (images included, whatever their class). A null first entry,
//   a text or any other value keeps everything.
class AssetFields {
public:
    template <class T>
    void Reference(engine::Ref<T>& field) {
        if (IsDroppedDeclaredType<T>()) {
            field.Reset();
        }
    }
    template <class T>
    void Reference(std::shared_ptr<T>& field) {
        if (IsDroppedDeclaredType<T>()) {
            field.reset();
        }
    }

    template <class Container>
    void List(Container& list) {
        if (!list.empty() && RefersToAsset(*list.begin())) {
            list.clear();
        }
    }
    template <class Container>
    void Dictionary(Container& map) {
        if (!map.empty() && RefersToAsset(map.begin()->second)) {
            map.clear();
        }
    }

    // Whether a list element or dictionary value is a live sprite, texture,
    // scene object or component.
    template <class T>
    static bool RefersToAsset(const engine::Ref<T>& value) {
        const T* object = value.Get();
        if constexpr (std::is_same_v<std::remove_cv_t<T>, engine::GameObject> ||
                      std::is_base_of_v<engine::Component, T>) {
            return object != nullptr;
        } else if constexpr (std::is_polymorphic_v<T>) {
            return dynamic_cast<const engine::GameObject*>(object) != nullptr ||
                   dynamic_cast<const engine::Component*>(object) != nullptr;
        } else {
            return false;
        }
    }
    template <class T>
    static bool RefersToAsset(const std::shared_ptr<T>& value) {
        if constexpr (std::is_polymorphic_v<T>) {
            return dynamic_cast<const engine::Sprite*>(value.get()) != nullptr ||
                   dynamic_cast<const engine::Texture*>(value.get()) != nullptr;
        } else {
            return false;
        }
    }
    template <class... Ts>
    static bool RefersToAsset(const std::variant<Ts...>& value) {
        return std::visit([](const auto& alternative) { return RefersToAsset(alternative); }, value);
    }
    template <class T>
    static bool RefersToAsset(const T&) {
        return false;
    }

private:
    template <class T>
    static bool IsDroppedDeclaredType() {
        using Declared = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<Declared, engine::Sprite> || std::is_same_v<Declared, engine::GameObject> ||
                      std::is_same_v<Declared, engine::Image> || std::is_same_v<Declared, engine::Texture>) {
            return true;
        } else if constexpr (std::is_base_of_v<engine::Component, Declared> &&
                             !std::is_same_v<Declared, engine::Component>) {
            static const bool direct = DerivesDirectlyFromComponent(typeid(Declared));
            return direct;
        } else {
            return false;
        }
    }
};

// The base of most of the game's scene components. It adds no state; when
// destroyed it drops the references its class declares (DeclareAssetFields),
// so that sprites, textures and other objects are not kept alive by a dead
// screen.
class BaseComponent : public engine::Component {
protected:
    BaseComponent() = default;
    BaseComponent(const BaseComponent&) = default;

    // Lists the class's reference fields (see AssetFields); none by default.
    // A subclass adds its own lines after calling its base's declaration.
    virtual void DeclareAssetFields(AssetFields& fields) { (void)fields; }

    // Drops the declared references. A subclass that overrides OnDestroy
    // replaces this, so nothing of it is cleared. A failure stops the walk at
    // that field and is written to the console; it is never rethrown.
    void OnDestroy() override;
};

}  // namespace shell
