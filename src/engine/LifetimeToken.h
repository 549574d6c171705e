#pragma once

#include <memory>
#include <utility>

namespace engine {

class LifetimeToken;

// A weak view of a LifetimeToken: captured by a callback that may run after the token's
// owner is gone, and asked before the callback touches the owner. Copyable; a
// default-made watch is never alive. Checking and destroying the owner happen on one
// thread (the frame loop), so "alive" holds until the callback returns.
class LifetimeWatch {
public:
    LifetimeWatch() = default;

    bool Alive() const { return !m_flag.expired(); }
    bool Expired() const { return m_flag.expired(); }

private:
    friend class LifetimeToken;
    explicit LifetimeWatch(std::weak_ptr<const char> flag) : m_flag(std::move(flag)) {}

    std::weak_ptr<const char> m_flag;
};

// The one way, besides Ref<T> for scene objects and components, for work that outlives
// its target to know the target is gone: the owner holds a token as a member, and every
// watch of it expires when the owner (and so the token) is destroyed, or when the owner
// calls End() earlier. Watches stand for one owner at one address, so a copy of an owner
// (a cloned component) gets a token of its own, and assigning to an owner keeps its token.
class LifetimeToken {
public:
    LifetimeToken() = default;
    LifetimeToken(const LifetimeToken&) : LifetimeToken() {}
    LifetimeToken& operator=(const LifetimeToken&) { return *this; }

    LifetimeWatch Watch() const { return LifetimeWatch(m_flag); }
    // Expires every watch now; watches taken afterwards are never alive.
    void End() { m_flag.reset(); }

private:
    std::shared_ptr<const char> m_flag = std::make_shared<const char>('\0');
};

}  // namespace engine
