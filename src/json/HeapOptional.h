#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace json {

// An optional value held on the heap: the size of one pointer when empty. For a large
// member that most records of a big table leave out, where std::optional would keep its
// whole storage in every record. Copies are deep; it reads and writes as std::optional
// does (null when empty).
template <class T>
class HeapOptional {
public:
    HeapOptional() = default;
    HeapOptional(const HeapOptional& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other) {
        if (this != &other) m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return m_value.get(); }
    const T* operator->() const { return m_value.get(); }

    void reset() { m_value.reset(); }
    template <class... Args>
    T& emplace(Args&&... args) {
        m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }

    std::optional<T> ToOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    bool operator==(const HeapOptional& other) const {
        if (!m_value || !other.m_value) return !m_value && !other.m_value;
        return *m_value == *other.m_value;
    }

private:
    std::unique_ptr<T> m_value;
};

}  // namespace json
