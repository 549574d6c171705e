#pragma once

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

// The process-wide services of one engine (one instance per type: the profile
// holder, the command queue, the sound service, ...), found from anywhere
// through `Engine::Current()->Services()`. Each engine has its own, so a test
// that makes a fresh engine starts with no leftover services. Services are
// destroyed with the engine, newest first, after every scene object.
class ServiceLocator {
public:
    ServiceLocator() = default;
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;
    ~ServiceLocator() { Clear(); }

    // The service of type T, made with its default constructor on first use.
    template <class T>
    T& Get() {
        if (T* existing = Find<T>()) {
            return *existing;
        }
        return Install<T>(std::make_unique<T>());
    }

    // Null when there is none.
    template <class T>
    T* Find() const {
        for (const Entry& entry : m_entries) {
            if (entry.type == std::type_index(typeid(T))) {
                return static_cast<T*>(entry.service.get());
            }
        }
        return nullptr;
    }

    // Installs a service (a fake in tests), replacing any existing one of type T.
    template <class T, class... Args>
    T& Emplace(Args&&... args) {
        Remove<T>();
        return Install<T>(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Installs an object made elsewhere (an implementation of interface T, shared with
    // its maker), replacing any existing one of type T. Null removes it.
    template <class T>
    T* Provide(std::shared_ptr<T> service) {
        Remove<T>();
        if (!service) return nullptr;
        T* result = service.get();
        m_entries.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(service))});
        return result;
    }

    template <class T>
    bool Remove() {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->type == std::type_index(typeid(T))) {
                std::shared_ptr<void> service = std::move(it->service);
                m_entries.erase(it);
                return true;  // `service` is destroyed here, after the entry left
            }
        }
        return false;
    }

    // Destroys every service, newest first.
    void Clear() {
        while (!m_entries.empty()) {
            std::shared_ptr<void> service = std::move(m_entries.back().service);
            m_entries.pop_back();
        }
    }

    std::size_t Count() const { return m_entries.size(); }

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> service;
    };

    template <class T>
    T& Install(std::unique_ptr<T> service) {
        T& result = *service;
        m_entries.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(service))});
        return result;
    }

    std::vector<Entry> m_entries;
};

}  // namespace engine
