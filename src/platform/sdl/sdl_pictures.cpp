/*
 * Decodes the picture formats SDL2_image handles, from a whole file read into memory. Each
 * extension maps to one probe and one loader. Decoding goes through the extension lookup, a
 * size-capped read, the declared-size header check, the format's signature probe, the load, and a
 * conversion to colour with optional alpha.
 */
#include "platform/sdl/sdl_pictures.h"

#include "platform/declared_size.h"
#include "platform/sdl/surface_pixels.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace orvel {

namespace {

using Probe = int (*)(SDL_RWops*);
using Loader = SDL_Surface* (*)(SDL_RWops*);

struct SdlFormat {
    const char* extension;
    Probe is; // nullptr: the format has no signature to check
    Loader load;
};

// Each extension decodes only its own format: a file whose content is of
// another kind than its extension says is refused, as the container does.
constexpr SdlFormat kFormats[] = {
    {".BMP", IMG_isBMP, IMG_LoadBMP_RW}, {".DIB", IMG_isBMP, IMG_LoadBMP_RW},
    {".ICO", IMG_isICO, IMG_LoadICO_RW}, {".CUR", IMG_isCUR, IMG_LoadCUR_RW},
    {".PNG", IMG_isPNG, IMG_LoadPNG_RW}, {".TGA", nullptr, IMG_LoadTGA_RW},
    {".PCX", IMG_isPCX, IMG_LoadPCX_RW}, {".WEBP", IMG_isWEBP, IMG_LoadWEBP_RW},
    {".TIF", IMG_isTIF, IMG_LoadTIF_RW}, {".TIFF", IMG_isTIF, IMG_LoadTIF_RW},
};

// Matches the extension exactly, so it must be upper case with its dot, as ".PNG"; any other
// extension gives null.
const SdlFormat* formatOf(std::string_view extension) {
    for (const SdlFormat& f : kFormats)
        if (extension == f.extension) return &f;
    return nullptr;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, LoadError& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = LoadError::CannotOpen;
        return false;
    }
    // The size is checked before anything is read, so an oversized file is never loaded.
    if (std::uint64_t(st.st_size) > kMaxPictureBytes) {
        error = LoadError::TooLarge;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = LoadError::CannotOpen;
        return false;
    }
    bytes.resize(std::size_t(st.st_size));
    // The buffer is cut to what fread returned, so a short read yields fewer bytes rather than
    // failing; an empty file skips the read.
    bytes.resize(bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return true;
}

DecodeResult decodeByExtension(const std::string& path) {
    return decodeWithSdlImage(path, PictureFormats::extensionOf(path));
}

} // namespace

DecodeResult decodeWithSdlImage(const std::string& path, std::string_view extension) {
    const SdlFormat* format = formatOf(extension);
    if (!format) return {nullptr, LoadError::UnknownFormat};
    std::vector<std::uint8_t> bytes;
    LoadError error = LoadError::None;
    if (!readFile(path, bytes, error)) return {nullptr, error};
    // The header is checked on the raw bytes before any decoder runs, and both TooLarge and
    // Unreadable end the decode here.
    switch (checkDeclaredSize(extension, bytes)) {
    case HeaderCheck::TooLarge:
        return {nullptr, LoadError::TooLarge};
    case HeaderCheck::Unreadable:
        return {nullptr, LoadError::UnknownFormat};
    case HeaderCheck::Fits:
        break;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return {nullptr, LoadError::Corrupt};
    // TGA has no probe and goes straight to its loader; for the other formats a mismatched
    // signature gives UnknownFormat, not Corrupt.
    if (format->is && !format->is(rw)) {
        SDL_RWclose(rw);
        return {nullptr, LoadError::UnknownFormat};
    }
    SDL_Surface* surface = format->load(rw);
    SDL_RWclose(rw);
    if (!surface) return {nullptr, LoadError::Corrupt};
    std::optional<SurfacePixels> pixels = surfacePixels(surface);
    SDL_FreeSurface(surface);
    if (!pixels) return {nullptr, LoadError::Corrupt};
    // A fully opaque picture drops its alpha plane.
    if (pixels->opaque) return {std::make_unique<BitmapGraphic>(std::move(pixels->colour))};
    return {std::make_unique<AlphaGraphic>(std::move(pixels->colour), std::move(pixels->alpha))};
}

void registerSdlPictureFormats() {
    // Each table entry registers the same decoder, which finds the extension again from the path.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP);
    for (const SdlFormat& f : kFormats)
        PictureFormats::registerFormat(f.extension, decodeByExtension);
}

} // namespace orvel
