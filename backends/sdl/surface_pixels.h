#pragma once

#include "gfx/bitmap.h"

#include <memory>
#include <optional>

struct SDL_Surface;

namespace orvel {

// An SDL surface split into 24-bit colour and one alpha byte per pixel.
struct SurfacePixels {
    Bitmap colour;
    std::unique_ptr<std::uint8_t[]> alpha; // width x height, no padding
    bool opaque = true;                    // every alpha byte is 255
};

// Converts any surface; nothing when it is empty, too large or unconvertible.
std::optional<SurfacePixels> surfacePixels(SDL_Surface* surface);

} // namespace orvel
