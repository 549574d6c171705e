#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "logging/Logger.h"

namespace shell {

// The full name of a type with '.' between its namespace parts, e.g.
// "battle.FloatingText".
std::string DottedTypeName(const std::type_info& type);

// A pool of copies of one template, kept under a container object of its own.
// A copy is handed out by activating it and goes back to the pool when its
// user deactivates it; the pool grows by one when every copy is in use and
// never shrinks. `T` is the component that stands for a copy.
template <class T>
class PoolObjectList {
    static_assert(std::is_base_of_v<engine::Component, T>, "PoolObjectList: T must be a component");

public:
    // Copies of a template resource, or of a live object.
    using Template = std::variant<std::shared_ptr<const engine::ObjectTemplate>, engine::Ref<engine::GameObject>>;

    // The container is named "Container" followed by T's full type name. With
    // a parent it goes under it (keeping its world position) with a local
    // scale of 1; without one it is a root of the active scene. Then makes
    // `num` copies.
    PoolObjectList(engine::Engine& engine, Template source, engine::GameObject* parent, int num)
        : m_template(std::move(source)) {
        engine::GameObject& container = engine.CreateObject("Container" + DottedTypeName(typeid(T)));
        if (parent != nullptr) {
            container.SetParent(parent, true);
            container.SetLocalScale({1.f, 1.f, 1.f});
        }
        m_container = engine::Ref<engine::GameObject>(container);
        CreatePoolObjects(num);
    }

    // Makes `size` inactive copies under the container. A template that is
    // gone, cannot be copied or carries no T makes no copy (logged).
    void CreatePoolObjects(int size) {
        engine::GameObject* container = m_container.Get();
        for (int i = 0; container != nullptr && i < size; ++i) {
            engine::GameObject* copy = Instantiate(*container);
            if (copy == nullptr) {
                logging::Logger::Instance().Error("Pool '" + container->Name() + "': the template is gone or cannot be copied");
                return;
            }
            copy->SetActive(false);
            T* component = copy->GetComponent<T>();
            if (component == nullptr) {
                logging::Logger::Instance().Error("Pool '" + container->Name() + "': the template has no " +
                                                  DottedTypeName(typeid(T)));
                container->GetEngine().Destroy(copy);
                return;
            }
            m_list.emplace_back(*component);
        }
    }

    // The first copy (in order of creation) that is not active in the
    // hierarchy, now activated; a new copy when all are in use. While the
    // container itself is inactive every copy counts as free, so the first
    // comes back each time. Null only when no copy can be made.
    T* GetObjectFromPool() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            for (const engine::Ref<T>& entry : m_list) {
                T* component = entry.Get();
                if (component != nullptr && !component->GetGameObject().ActiveInHierarchy()) {
                    component->GetGameObject().SetActive(true);
                    return component;
                }
            }
            if (attempt == 0) {
                CreatePoolObjects(1);
            }
        }
        return nullptr;
    }

    // Destroys the container and every copy with it; the pool is not used again.
    void DestroyPool() {
        if (engine::GameObject* container = m_container.Get()) {
            container->GetEngine().Destroy(container);
        }
    }

    // Null once the container is gone.
    engine::GameObject* GetContainer() const { return m_container.Get(); }

private:
    engine::GameObject* Instantiate(engine::GameObject& container) {
        engine::Engine& engine = container.GetEngine();
        if (const auto* resource = std::get_if<std::shared_ptr<const engine::ObjectTemplate>>(&m_template)) {
            return *resource ? &engine.Instantiate(**resource, &container) : nullptr;
        }
        const engine::GameObject* original = std::get<engine::Ref<engine::GameObject>>(m_template).Get();
        return original != nullptr ? engine.Instantiate(*original, &container) : nullptr;
    }

    std::vector<engine::Ref<T>> m_list;
    Template m_template;
    engine::Ref<engine::GameObject> m_container;
};

}  // namespace shell
