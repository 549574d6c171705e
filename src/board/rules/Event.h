#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace board {

// A multicast callback of the rules side: add, remove by token, and Set, which replaces
// every handler. A handler may add or remove handlers while the event is being raised:
// removals take effect at once, additions from the next raise.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Add(Handler handler) {
        const Token token = ++m_lastToken;
        m_handlers.push_back({token, std::move(handler)});
        return token;
    }

    void Remove(Token token) {
        for (Entry& entry : m_handlers) {
            if (entry.token == token) entry.handler = nullptr;
        }
        if (m_raising == 0) Compact();
    }

    Token Set(Handler handler) {
        for (Entry& entry : m_handlers) entry.handler = nullptr;
        if (m_raising == 0) Compact();
        return Add(std::move(handler));
    }

    bool HasSubscribers() const {
        for (const Entry& entry : m_handlers) {
            if (entry.handler) return true;
        }
        return false;
    }

    void Raise(Args... args) {
        ++m_raising;
        const std::size_t count = m_handlers.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Copied: the handler may remove itself, and an addition may reallocate.
            if (m_handlers[i].handler) {
                Handler handler = m_handlers[i].handler;
                handler(args...);
            }
        }
        if (--m_raising == 0) Compact();
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };

    void Compact() {
        std::erase_if(m_handlers, [](const Entry& entry) { return !entry.handler; });
    }

    std::vector<Entry> m_handlers;
    Token m_lastToken = 0;
    int m_raising = 0;
};

} // namespace board
