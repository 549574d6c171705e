/*
 * Hands out slot handles and resolves them back to objects, reusing freed slots. Freeing a slot
 * moves its generation on, so older handles stop matching: after {3, 1} is freed, slot 3 is next
 * issued as {3, 2}.
 */
#include "engine/ObjectRegistry.h"

namespace engine {

ObjectHandle ObjectRegistry::Register(EngineObject& object) {
    std::uint32_t index = 0;
    if (!m_freeSlots.empty()) {
        index = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.push_back({});
    }
    // Taken after the push_back, which may move the slots.
    Slot& slot = m_slots[index];
    slot.object = &object;
    ++m_liveCount;
    return {index, slot.generation};
}

void ObjectRegistry::Unregister(ObjectHandle handle) {
    if (!handle.IsValid() || handle.index >= m_slots.size()) {
        return;
    }
    Slot& slot = m_slots[handle.index];
    // A stale or repeated handle stops here, so a slot cannot enter the free list twice.
    if (slot.generation != handle.generation || slot.object == nullptr) {
        return;
    }
    slot.object = nullptr;
    // Skip 0 on wrap-around: it marks "no object".
    slot.generation = slot.generation == UINT32_MAX ? 1u : slot.generation + 1u;
    m_freeSlots.push_back(handle.index);
    --m_liveCount;
}

EngineObject* ObjectRegistry::Resolve(ObjectHandle handle) const {
    if (!handle.IsValid() || handle.index >= m_slots.size()) {
        return nullptr;
    }
    const Slot& slot = m_slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

}  // namespace engine
