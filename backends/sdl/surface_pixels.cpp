/*
 * Turns any SDL surface into the saver's 24-bit Bitmap plus a separate alpha plane, and notes
 * whether every pixel was fully opaque. The surface is first converted to 32-bit ARGB, so one
 * unpacking loop serves every source format.
 */
#include "sdl/surface_pixels.h"

#include <SDL.h>

namespace orvel {

std::optional<SurfacePixels> surfacePixels(SDL_Surface* surface) {
    if (!surface || surface->w <= 0 || surface->h <= 0 ||
        !pictureSizeAllowed(surface->w, surface->h))
        return std::nullopt;
    // Only the converted copy is locked and freed; the caller's surface is left untouched.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return std::nullopt;
    if (SDL_LockSurface(argb) != 0) {
        SDL_FreeSurface(argb);
        return std::nullopt;
    }
    const int w = argb->w, h = argb->h;
    SurfacePixels result{Bitmap::uninitialized(w, h),
                         std::make_unique<std::uint8_t[]>(std::size_t(w) * h), true};
    // Each row is found by pitch, which may be wider than w*4. As a 32-bit ARGB8888 value, blue is
    // the low byte, so the colour bytes are stored blue, green, red. For example, 0x80FF2010
    // becomes 10, 20, FF with alpha 80.
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch);
        std::uint8_t* out = result.colour.row(y);
        std::uint8_t* a = result.alpha.get() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = in[x];
            out[x * 3] = std::uint8_t(p);
            out[x * 3 + 1] = std::uint8_t(p >> 8);
            out[x * 3 + 2] = std::uint8_t(p >> 16);
            a[x] = std::uint8_t(p >> 24);
            // opaque stays true only while every alpha byte is 255. One translucent pixel clears
            // it for the rest of the surface.
            result.opaque &= a[x] == 255;
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return result;
}

} // namespace orvel
