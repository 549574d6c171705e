#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

// Names one handler of one event. Tokens are unique across all events of the
// process, so a token used on the wrong event removes nothing.
struct EventToken {
    std::uint64_t id = 0;

    bool IsValid() const { return id != 0; }
    bool operator==(const EventToken&) const = default;
};

namespace detail {
std::uint64_t NextEventTokenId();
}

// A multicast callback. Handlers run in the order they were added.
//
// Dispatch is safe against changes made by the handlers themselves: a handler
// removed during a dispatch (itself or another) is not called afterwards in
// that dispatch; a handler added during a dispatch first runs in the next one.
// The handler list stays alive until the dispatch ends even when the owner of
// the event is destroyed by one of its handlers.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    EventToken Add(Handler handler) {
        if (!handler) {
            return {};
        }
        State& state = EnsureState();
        const EventToken token{detail::NextEventTokenId()};
        state.entries.push_back({token.id, std::move(handler), false});
        return token;
    }

    // True when the token named a handler of this event that was still there.
    bool Remove(EventToken token) {
        if (!m_state || !token.IsValid()) {
            return false;
        }
        for (Entry& entry : m_state->entries) {
            if (entry.id == token.id && !entry.removed) {
                entry.removed = true;
                Compact(*m_state);
                return true;
            }
        }
        return false;
    }

    // Replaces every handler by this one (an empty handler just clears).
    Event& operator=(Handler handler) {
        Clear();
        Add(std::move(handler));
        return *this;
    }

    void Clear() {
        if (!m_state) {
            return;
        }
        for (Entry& entry : m_state->entries) {
            entry.removed = true;
        }
        Compact(*m_state);
    }

    void Invoke(Args... args) {
        if (!m_state) {
            return;
        }
        // Keeps the list alive if a handler destroys the event's owner.
        std::shared_ptr<State> state = m_state;
        DispatchScope scope(*state);
        // Entries appended during the dispatch lie past `count` and wait for
        // the next one; a deque keeps the running handler in place meanwhile.
        const std::size_t count = state->entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry& entry = state->entries[i];
            if (!entry.removed) {
                entry.handler(args...);
            }
        }
    }
    void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

    std::size_t Count() const {
        std::size_t count = 0;
        if (m_state) {
            for (const Entry& entry : m_state->entries) {
                count += entry.removed ? 0 : 1;
            }
        }
        return count;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        std::uint64_t id = 0;
        Handler handler;
        bool removed = false;
    };
    struct State {
        std::deque<Entry> entries;
        int dispatchDepth = 0;
    };
    struct DispatchScope {
        explicit DispatchScope(State& s) : state(s) { ++state.dispatchDepth; }
        ~DispatchScope() {
            --state.dispatchDepth;
            Compact(state);
        }
        State& state;
    };

    State& EnsureState() {
        if (!m_state) {
            m_state = std::make_shared<State>();
        }
        return *m_state;
    }

    // Removed handlers are only erased outside every dispatch: one of them may
    // be the handler that is running.
    static void Compact(State& state) {
        if (state.dispatchDepth > 0) {
            return;
        }
        std::erase_if(state.entries, [](const Entry& entry) { return entry.removed; });
    }

    std::shared_ptr<State> m_state;
};

}  // namespace engine
