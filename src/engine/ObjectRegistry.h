#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class EngineObject;

// A slot index with the generation it was issued under. A handle whose slot
// has since been freed (and maybe reused) no longer resolves.
struct ObjectHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object

    bool IsValid() const { return generation != 0; }
    bool operator==(const ObjectHandle&) const = default;
};

// The table behind every weak handle of one engine. It outlives the engine for
// as long as a handle holds it, so a handle kept past the engine reads null
// instead of touching freed memory.
class ObjectRegistry {
public:
    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    ObjectHandle Register(EngineObject& object);
    void Unregister(ObjectHandle handle);
    EngineObject* Resolve(ObjectHandle handle) const;

    int NextInstanceId() { return m_nextInstanceId++; }
    std::size_t LiveCount() const { return m_liveCount; }

private:
    struct Slot {
        EngineObject* object = nullptr;
        std::uint32_t generation = 1;
    };

    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_freeSlots;
    std::size_t m_liveCount = 0;
    int m_nextInstanceId = 1;
};

}  // namespace engine
