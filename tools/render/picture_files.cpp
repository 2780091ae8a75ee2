/*
 * Reads and writes pictures for the render tool as bitmaps whose bytes run blue, green, red.
 * Binary PPM is parsed and written here, swapping to and from PPM's red, green, blue order. Other
 * input formats are decoded through PictureFormats once the SDL platform is installed, and PNG
 * output is saved through SDL_image. Failures return nullopt or false with a one-line message in
 * error.
 */
#include "picture_files.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "gfx/raster.h"
#include "imaging/picture_formats.h"
#include "sdl/sdl_platform.h"

namespace orvel::render {
namespace {

// Skips white space and comments between the fields of a PPM header.
void SkipSpace(std::istream& in) {
    // A comment runs to the end of its line; the loop stops at the first other character or at end
    // of file.
    for (int c = in.peek(); c != EOF; c = in.peek()) {
        if (c == '#') {
            std::string line;
            std::getline(in, line);
        } else if (std::isspace(c)) {
            in.get();
        } else {
            return;
        }
    }
}

std::optional<Bitmap> ReadPpm(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    char magic[2] = {};
    in.read(magic, 2);
    long long w = 0, h = 0, maxval = 0;
    SkipSpace(in);
    in >> w;
    SkipSpace(in);
    in >> h;
    SkipSpace(in);
    in >> maxval;
    // The magic is checked only after every field is read, and !in catches a width, height or
    // maxval that failed to parse, so any bad header gets one message.
    if (!in || magic[0] != 'P' || magic[1] != '6' || w <= 0 || h <= 0 || maxval <= 0 ||
        maxval > 65535) {
        error = path + " is not a binary PPM";
        return std::nullopt;
    }
    // Checked before the bitmap is allocated.
    if (!pictureSizeAllowed(w, h)) {
        error = path + " is too large";
        return std::nullopt;
    }
    in.get(); // the one white-space byte before the samples
    // Samples of more than 8 bits come as two bytes, high byte first.
    const int bytes = maxval > 255 ? 2 : 1;
    Bitmap b{static_cast<int>(w), static_cast<int>(h)};
    // One row of samples at a time, two bytes per sample when maxval exceeds 255.
    std::vector<unsigned char> samples(std::size_t(w) * 3 * bytes);
    const auto sample = [&](std::size_t i) {
        const long long v = bytes == 2 ? samples[2 * i] * 256 + samples[2 * i + 1] : samples[i];
        // Clamped to maxval, then rescaled to 0..255 with rounding: with maxval 1000, a sample of
        // 500 gives (127500+500)/1000 = 128.
        return std::uint8_t((std::min(v, maxval) * 255 + maxval / 2) / maxval);
    };
    for (int y = 0; y < h; ++y) {
        if (!in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size()))) {
            error = path + " is truncated";
            return std::nullopt;
        }
        std::uint8_t* row = b.row(y);
        for (std::size_t x = 0; x < std::size_t(w); ++x) {
            // PPM stores red, green, blue; the bitmap holds them reversed.
            row[3 * x] = sample(3 * x + 2);
            row[3 * x + 1] = sample(3 * x + 1);
            row[3 * x + 2] = sample(3 * x);
        }
    }
    return b;
}

bool WritePpm(const Bitmap& b, const std::string& path, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    // Always 8-bit samples, so maxval is 255.
    out << "P6\n" << b.width() << ' ' << b.height() << "\n255\n";
    std::vector<char> rgb(std::size_t(b.width()) * 3);
    for (int y = 0; y < b.height(); ++y) {
        const std::uint8_t* row = b.row(y);
        for (int x = 0; x < b.width(); ++x) {
            rgb[3 * x] = char(row[3 * x + 2]);
            rgb[3 * x + 1] = char(row[3 * x + 1]);
            rgb[3 * x + 2] = char(row[3 * x]);
        }
        out.write(rgb.data(), std::streamsize(rgb.size()));
    }
    // A failed open or write leaves the stream failed, so this single check reports either.
    if (!out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WritePng(const Bitmap& b, const std::string& path, std::string& error) {
    // The bitmap's bytes are blue, green, red: SDL's BGR24.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(b.data()), b.width(),
                                           b.height(), 24, b.stride(), SDL_PIXELFORMAT_BGR24),
        SDL_FreeSurface);
    // The surface borrows the bitmap's pixels rather than owning them, and is freed before
    // returning.
    if (!surface || IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

std::optional<Bitmap> ReadPicture(const std::string& path, std::string& error) {
    const std::string ext = PictureFormats::extensionOf(path);
    if (ext == ".PPM") return ReadPpm(path, error);
    // A function-local static, so the SDL platform is installed only on the first non-PPM read and
    // never again.
    static Platform* const before = InstallPlatform(&TheSdlPlatform());
    (void)before;
    const DecodeResult decoded = PictureFormats::decodeFile(path);
    // A decoded but empty graphic is refused like one that failed.
    if (!decoded.graphic || decoded.graphic->empty()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    Bitmap b(decoded.graphic->width(), decoded.graphic->height());
    decoded.graphic->drawOnto(b, 0, 0);
    return b;
}

bool WritePicture(const Bitmap& picture, const std::string& path, std::string& error) {
    const std::string ext = PictureFormats::extensionOf(path);
    if (ext == ".PPM") return WritePpm(picture, path, error);
    if (ext == ".PNG") return WritePng(picture, path, error);
    // Any other extension is refused rather than guessed at.
    error = "cannot write " + path + ": the output must end in .ppm or .png";
    return false;
}

} // namespace orvel::render
