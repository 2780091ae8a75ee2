#include "sdl/sdl_pictures.h"

#include "sdl/surface_pixels.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstring>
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

// The file as SDL_image reads it. Its PNG reader drops the count that a read
// returns, so libpng is never told that the file has ended and takes the
// bytes left in its buffer for the next chunk: a file ending in an ancillary
// chunk (warned about, not an error) had that chunk read again for good.
// Past its end the file reads as 0xFF bytes, a chunk length beyond any
// allowed, at which libpng stops with an error.
struct FileSource {
    FileBytes file;
    std::size_t at = 0;
};

size_t readFile(SDL_RWops* rw, void* to, size_t size, size_t count) {
    auto& source = *static_cast<FileSource*>(rw->hidden.unknown.data1);
    if (size == 0 || count > SIZE_MAX / size) return 0;
    const std::size_t wanted = size * count;
    const std::size_t got = std::min(wanted, source.file.size() - source.at);
    std::memcpy(to, source.file.data() + source.at, got);
    std::memset(static_cast<std::uint8_t*>(to) + got, 0xFF, wanted - got);
    source.at += got;
    return got / size;
}

Sint64 seekFile(SDL_RWops* rw, Sint64 offset, int whence) {
    auto& source = *static_cast<FileSource*>(rw->hidden.unknown.data1);
    const Sint64 end = Sint64(source.file.size());
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(source.at) : end;
    if (offset < -base) return SDL_SetError("seek before the start of the picture");
    source.at = std::size_t(offset > end - base ? end : base + offset);
    return Sint64(source.at);
}

Sint64 fileSize(SDL_RWops* rw) {
    return Sint64(static_cast<FileSource*>(rw->hidden.unknown.data1)->file.size());
}

size_t writeNothing(SDL_RWops*, const void*, size_t, size_t) {
    return 0;
}

int closeFile(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

// Many programs write 32-bit BMPs whose fourth byte is padding left at zero,
// even with a header that names it alpha; image viewers show such a picture
// opaque, not as nothing at all.
bool everyAlphaZero(const SurfacePixels& pixels) {
    const std::size_t count = std::size_t(pixels.colour.width()) * pixels.colour.height();
    return std::all_of(pixels.alpha.get(), pixels.alpha.get() + count,
                       [](std::uint8_t a) { return a == 0; });
}

} // namespace

DecodeResult decodeWithSdlImage(FileBytes file, std::string_view type) {
    const ReleaseWorkerState release;
    FileSource source{file};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return {nullptr, LoadError::Corrupt};
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &source;
    rw->size = fileSize;
    rw->seek = seekFile;
    rw->read = readFile;
    rw->write = writeNothing;
    rw->close = closeFile;
    // The type picks the loader. Formats with a signature were matched to it
    // by their header reader, so the loader chosen is the one the type names.
    const std::string typeName(type);
    SDL_Surface* surface = IMG_LoadTyped_RW(rw, 1, typeName.c_str());
    if (!surface) return {nullptr, LoadError::Corrupt};
    std::optional<SurfacePixels> pixels = surfacePixels(surface);
    SDL_FreeSurface(surface);
    if (!pixels) return {nullptr, LoadError::Corrupt};
    if (pixels->opaque || (type == "BMP" && everyAlphaZero(*pixels)))
        return {std::make_unique<BitmapGraphic>(std::move(pixels->colour))};
    return {std::make_unique<AlphaGraphic>(std::move(pixels->colour), std::move(pixels->alpha))};
}

void prepareSdlPictures() {
    gInstallingThread = SDL_ThreadID();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP);
}

} // namespace orvel
