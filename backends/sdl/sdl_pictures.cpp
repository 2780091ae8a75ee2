#include "sdl/sdl_pictures.h"

#include "sdl/surface_pixels.h"

#include <SDL.h>
#include <SDL_image.h>
#include <string>

namespace orvel {

namespace {

// The thread that readied the decoder: the main thread.
SDL_threadID gInstallingThread = 0;

// SDL keeps per-thread state (its error text) that it frees only for threads
// it made itself. Pictures are also decoded on the slideshow's look-ahead
// workers, plain threads that end after one picture, so that state is let go
// when a decode on such a thread is done, or every picture would leak it.
struct ReleaseWorkerState {
    ~ReleaseWorkerState() {
        if (SDL_ThreadID() != gInstallingThread) SDL_TLSCleanup();
    }
};

} // namespace

DecodeResult decodeWithSdlImage(FileBytes file, std::string_view type) {
    const ReleaseWorkerState release;
    if (file.size() > std::size_t(INT32_MAX)) return {nullptr, LoadError::TooLarge};
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), int(file.size()));
    if (!rw) return {nullptr, LoadError::Corrupt};
    // The type picks the loader. Formats with a signature were matched to it
    // by their header reader, so the loader chosen is the one the type names.
    const std::string typeName(type);
    SDL_Surface* surface = IMG_LoadTyped_RW(rw, 1, typeName.c_str());
    if (!surface) return {nullptr, LoadError::Corrupt};
    std::optional<SurfacePixels> pixels = surfacePixels(surface);
    SDL_FreeSurface(surface);
    if (!pixels) return {nullptr, LoadError::Corrupt};
    if (pixels->opaque) return {std::make_unique<BitmapGraphic>(std::move(pixels->colour))};
    return {std::make_unique<AlphaGraphic>(std::move(pixels->colour), std::move(pixels->alpha))};
}

void prepareSdlPictures() {
    gInstallingThread = SDL_ThreadID();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP);
}

} // namespace orvel
