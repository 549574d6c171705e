#pragma once

#include <string>

#include "engine/Asset.h"

namespace engine {

// A texture's identity and size in pixels; there are no pixels headless.
class Texture : public Asset {
public:
    Texture(std::string name, int width, int height) : Asset(std::move(name)), m_width(width), m_height(height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    int m_width;
    int m_height;
};

}  // namespace engine
