/*
 * Saves a surface as a PNG by way of a tightly packed RGBA copy. The surface is converted to a
 * known byte order, copied row by row with alpha forced to 255, and handed to libpng's simplified
 * write call. Each failing step returns its own message at once, and the source surface is only
 * read.
 */
#include "platform/sdl/PngWriter.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/sdl/SdlLibrary.h"

namespace platform {

std::string SavePng(SDL_Surface* surface, const std::string& path) {
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        return "no frame to write";
    }
    std::string error;
    const SdlLibrary* sdl = SdlLibrary::Get(error);
    if (sdl == nullptr) return error;
    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(sdl->SDL_FreeSurface)>;
    SurfacePtr converted(sdl->SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0), sdl->SDL_FreeSurface);
    if (!converted) {
        return std::string("cannot convert the frame: ") + sdl->SDL_GetError();
    }
    // RGBA32 is the bytes R, G, B, A in memory on every machine.
    const int width = converted->w;
    const int height = converted->h;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    // Rows may be padded, so the source steps by pitch while the packed copy steps by width * 4.
    // The pixels pointer is only read between lock and unlock.
    sdl->SDL_LockSurface(converted.get());
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const unsigned char*>(converted->pixels) + static_cast<std::ptrdiff_t>(y) * converted->pitch;
        unsigned char* out = pixels.data() + static_cast<std::size_t>(y) * width * 4;
        std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
        for (int x = 0; x < width; ++x) out[x * 4 + 3] = 255;
    }
    sdl->SDL_UnlockSurface(converted.get());

    png_image image;
    // libpng expects the unused fields, its internal pointer included, to be zero before the call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (sdl->png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), width * 4, nullptr) == 0) {
        // The message lives inside image, so it is copied out before the cleanup.
        error = "cannot write " + path + ": " + image.message;
        sdl->png_image_free(&image);
        return error;
    }
    return {};
}

}  // namespace platform
