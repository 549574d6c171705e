#pragma once

#include <string>

struct SDL_Surface;

namespace platform {

// Writes the surface as an 8-bit RGBA PNG (the alpha written opaque: a frame
// has no transparency). Empty on success, else what went wrong.
std::string SavePng(SDL_Surface* surface, const std::string& path);

}  // namespace platform
