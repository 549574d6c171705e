#include "platform/sdl/PngWriter.h"

#include <SDL.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

namespace platform {

std::string SavePng(SDL_Surface* surface, const std::string& path) {
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        return "no frame to write";
    }
    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    SurfacePtr converted(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    if (!converted) {
        return std::string("cannot convert the frame: ") + SDL_GetError();
    }
    // RGBA32 is the bytes R, G, B, A in memory on every machine.
    const int width = converted->w;
    const int height = converted->h;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    SDL_LockSurface(converted.get());
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const unsigned char*>(converted->pixels) + static_cast<std::ptrdiff_t>(y) * converted->pitch;
        unsigned char* out = pixels.data() + static_cast<std::size_t>(y) * width * 4;
        std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
        for (int x = 0; x < width; ++x) out[x * 4 + 3] = 255;
    }
    SDL_UnlockSurface(converted.get());

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), width * 4, nullptr) == 0) {
        std::string error = "cannot write " + path + ": " + image.message;
        png_image_free(&image);
        return error;
    }
    return {};
}

}  // namespace platform
