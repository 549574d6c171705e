/*
 * Keeps labels in a doubly linked list whose links live in each label's own m_live, so adding and
 * removing need no search or allocation.
 */
#include "engine/ui/LiveLabels.h"

#include "engine/Engine.h"
#include "engine/ui/Label.h"

namespace engine {

LiveLabels::~LiveLabels() {
    // The next pointer is read before the links are cleared, or the walk would stop at the first
    // label.
    for (Label* label = m_first; label != nullptr;) {
        Label* next = label->m_live.next;
        label->m_live.list = nullptr;
        label->m_live.previous = label->m_live.next = nullptr;
        label = next;
    }
}

LiveLabels& LiveLabels::Of(Engine& engine) { return engine.Services().Get<LiveLabels>(); }

void LiveLabels::Add(Label& label) {
    label.m_live.list = this;
    label.m_live.previous = m_last;
    label.m_live.next = nullptr;
    (m_last != nullptr ? m_last->m_live.next : m_first) = &label;
    m_last = &label;
    ++m_count;
}

// The label must be on this list: with null links, the ends themselves would be overwritten.
void LiveLabels::Remove(Label& label) {
    Label::LiveLink& link = label.m_live;
    (link.previous != nullptr ? link.previous->m_live.next : m_first) = link.next;
    (link.next != nullptr ? link.next->m_live.previous : m_last) = link.previous;
    link.list = nullptr;
    link.previous = link.next = nullptr;
    --m_count;
}

}  // namespace engine
