#pragma once

#include <cstddef>

namespace engine {

class Engine;
class Label;

// The labels on one engine's objects, in the order they were put on them, in every
// scene and whether active or not. A pass over a screen's texts reads these instead of
// every component of every object: a world map has thousands of objects and few texts.
// Labels that outlive the list (the engine's services go before its last objects) forget it.
class LiveLabels {
public:
    LiveLabels() = default;
    LiveLabels(const LiveLabels&) = delete;
    LiveLabels& operator=(const LiveLabels&) = delete;
    ~LiveLabels();

    static LiveLabels& Of(Engine& engine);

    // Calls `visit` with each label, oldest first. It must not add or remove labels.
    template <class Visit>
    void ForEach(Visit&& visit) const;
    std::size_t Count() const { return m_count; }

private:
    friend class Label;

    void Add(Label& label);
    void Remove(Label& label);

    Label* m_first = nullptr;
    Label* m_last = nullptr;
    std::size_t m_count = 0;
};

}  // namespace engine
