#pragma once

#include <string>

namespace engine {

// Base of everything the resource registry hands out (sprites, textures,
// object templates, and later clips, skeleton data, materials). Assets are
// shared: whoever holds a std::shared_ptr keeps it alive.
class Asset {
public:
    explicit Asset(std::string name) : m_name(std::move(name)) {}
    virtual ~Asset() = default;

    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

}  // namespace engine
