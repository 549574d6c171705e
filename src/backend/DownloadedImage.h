#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Texture;
}

namespace backend {

// Turns downloaded image bytes into a texture. Headless textures carry a name and
// a size only, so decoding reads the size from the file's header: PNG (IHDR) and
// baseline or progressive JPEG (the first frame header). Anything else, or a
// header that is cut short or names an empty image, is no image (null).
class DownloadedImage {
public:
    static std::shared_ptr<engine::Texture> Decode(std::string name, std::string_view bytes);
};

}  // namespace backend
