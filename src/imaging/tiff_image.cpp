/*
 * Decodes the first page of a TIFF held in memory into an 8-bit RGBA graphic. libtiff reads the
 * bytes through the Reader callbacks, which serve the in-memory file and answer writes with
 * nothing. Its messages are silenced and each of its allocations is capped. decodeTiff checks the
 * declared size, then takes one of two paths. Strips of contiguous grey, RGB or CMYK samples that
 * readsRows accepts go to readRows, which scales each sample to 0..1 through SampleLayout.
 * Anything else goes to readThroughRgba, which lets libtiff convert the pixels and then undoes
 * premultiplication. Both fill one zeroed buffer, so rows left unread stay transparent.
 */
#include "imaging/tiff_image.h"

#include "gfx/rgb_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <tiffio.h>
#include <vector>

namespace orvel {

namespace {

// The handle libtiff passes to each callback: the file's bytes and the offset of the next read.
// seekData may move that offset past the end, and readData then returns 0.
struct Reader {
    FileBytes file;
    toff_t at = 0;
};

// Copies at most the bytes left after `at` and advances it; e.g. 100 asked with 40 left copies 40
// and returns 40. Returning 0 at or past the end is how libtiff sees a short file.
tmsize_t readData(thandle_t handle, void* to, tmsize_t size) {
    auto& reader = *static_cast<Reader*>(handle);
    if (size <= 0 || reader.at >= reader.file.size()) return 0;
    const std::size_t got =
        std::min<std::size_t>(std::size_t(size), reader.file.size() - reader.at);
    std::memcpy(to, reader.file.data() + reader.at, got);
    reader.at += got;
    return tmsize_t(got);
}

// The file is opened read-only, so a write is answered with zero bytes written.
tmsize_t writeNothing(thandle_t, void*, tmsize_t) {
    return 0;
}

// Positions relative to the current offset, to the end, or to the start for any other whence. A
// position past the end is kept, and readData then reports no data there.
toff_t seekData(thandle_t handle, toff_t offset, int whence) {
    auto& reader = *static_cast<Reader*>(handle);
    const toff_t base = whence == SEEK_CUR   ? reader.at
                        : whence == SEEK_END ? reader.file.size()
                                             : 0;
    reader.at = base + offset;
    return reader.at;
}

// The bytes belong to the Reader on decodeTiff's stack, so closing releases nothing.
int closeNothing(thandle_t) {
    return 0;
}

// The length libtiff sees is the in-memory file's size.
toff_t fileSize(thandle_t handle) {
    return static_cast<Reader*>(handle)->file.size();
}

// libtiff's messages about a damaged file are not ours to print.
int silent(TIFF*, void*, const char*, const char*, va_list) {
    // A nonzero return keeps libtiff from passing the message on to its global handler.
    return 1;
}

// One deleter for both libtiff objects, so each unique_ptr frees its object with the matching
// call.
struct Closer {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// Takes libtiff's default where the file lacks the tag; a tag without a default leaves the zero
// the value started at.
template <class T> T field(TIFF* tiff, ttag_t tag) {
    T value{};
    TIFFGetFieldDefaulted(tiff, tag, &value);
    return value;
}

// One 16-bit floating-point sample as a double.
double halfToDouble(std::uint16_t half) {
    // The fields of an IEEE half. For example, 0x3C00 has exponent 15 and mantissa 0, so it is
    // 1024·2^(15−25) = 1.0. Exponent 0 is subnormal, mantissa·2^−24. Exponent 31 turns NaN into 0
    // and infinity into 1.0 before the sign is applied.
    const int exponent = (half >> 10) & 0x1F, mantissa = half & 0x3FF;
    const double magnitude = exponent == 0    ? std::ldexp(mantissa, -24)
                             : exponent == 31 ? (mantissa ? 0.0 : 1.0)
                                              : std::ldexp(mantissa + 1024, exponent - 25);
    return half & 0x8000 ? -magnitude : magnitude;
}

// memcpy reads the value from a byte pointer without casting that pointer to T*.
template <class T> T load(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// An integer sample as a share of its type's largest value.
template <class T> double scaled(const std::uint8_t* p) {
    // For example, uint16 32768 gives 32768/65535 ≈ 0.5. A negative signed sample gives a negative
    // share, which at() clamps to 0.
    return double(load<T>(p)) / double(std::numeric_limits<T>::max());
}

// Samples of one layout, read as 0..1. Floating-point samples hold 0..1
// already; signed ones show their positive half.
struct SampleLayout {
    // Filled from the BITSPERSAMPLE and SAMPLEFORMAT tags.
    int bits = 8;
    int format = SAMPLEFORMAT_UINT;

    // Only whole-byte sizes pass, so at() can step bits/8 bytes per sample.
    bool supported() const {
        if (format == SAMPLEFORMAT_IEEEFP) return bits == 16 || bits == 32 || bits == 64;
        return (format == SAMPLEFORMAT_UINT || format == SAMPLEFORMAT_INT) &&
               (bits == 8 || bits == 16 || bits == 32 || bits == 64);
    }

    // `index` counts samples from the row's start, not pixels. NaN becomes 0, and every value ends
    // clamped to 0..1, so out-of-range floats turn into 0 or 1.
    double at(const std::uint8_t* row, std::size_t index) const {
        const std::uint8_t* p = row + index * std::size_t(bits / 8);
        double v = 0;
        if (format == SAMPLEFORMAT_IEEEFP) {
            v = bits == 16   ? halfToDouble(load<std::uint16_t>(p))
                : bits == 32 ? double(load<float>(p))
                             : load<double>(p);
            if (std::isnan(v)) v = 0;
        } else if (format == SAMPLEFORMAT_INT) {
            v = bits == 8    ? scaled<std::int8_t>(p)
                : bits == 16 ? scaled<std::int16_t>(p)
                : bits == 32 ? scaled<std::int32_t>(p)
                             : scaled<std::int64_t>(p);
        } else {
            v = bits == 8    ? scaled<std::uint8_t>(p)
                : bits == 16 ? scaled<std::uint16_t>(p)
                : bits == 32 ? scaled<std::uint32_t>(p)
                             : scaled<std::uint64_t>(p);
        }
        return std::clamp(v, 0.0, 1.0);
    }
};

// Rounds to nearest: 0.5 gives 128, 1.0 gives 255.
std::uint8_t to8(double v) {
    return std::uint8_t(v * 255 + 0.5); // v is within 0..1
}

// The pixels of a strip image of grey, RGB or CMYK samples, read row by row
// into `rgba`. Returns the rows read, up to the first that fails.
int readRows(TIFF* tiff, int width, int height, std::uint8_t* rgba) {
    const SampleLayout layout{field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE),
                              field<std::uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT)};
    const int samples = field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL);
    const int photometric = field<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC);
    // Colour samples per pixel: RGB has 3, CMYK 4 and grey 1, since readsRows lets no other
    // photometric through. Samples past these are extras.
    const int colours = photometric == PHOTOMETRIC_RGB         ? 3
                        : photometric == PHOTOMETRIC_SEPARATED ? 4
                                                               : 1;
    std::uint16_t extraCount = 0;
    std::uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    // Only the first extra sample is taken as alpha, and only when a pixel holds more samples than
    // colours. extraKinds is read only when extraCount is positive.
    const bool alpha =
        samples > colours && extraCount > 0 &&
        (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA);
    const bool premultiplied = alpha && extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    // A row shorter than width times sample bytes would let at() read past it, so such a file
    // reads no rows. For example, width 10 with 3 samples of 16 bits needs 60 bytes.
    if (rowBytes < tmsize_t(width) * samples * (layout.bits / 8)) return 0;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < height; ++y) {
        // Rows are read in order of y. A failing row stops the loop, and it and every later row
        // stay transparent.
        if (TIFFReadScanline(tiff, row.data(), std::uint32_t(y), 0) < 0) return y;
        std::uint8_t* out = rgba + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            const std::size_t first = std::size_t(x) * samples;
            double c[4];
            for (int i = 0; i < colours; ++i)
                c[i] = layout.at(row.data(), first + i);
            const double a = alpha ? layout.at(row.data(), first + colours) : 1.0;
            // Associated alpha is divided out: colour 0.25 at alpha 0.5 becomes 0.5. Zero alpha
            // leaves colours as they are, and min caps results above 1.
            if (premultiplied && a > 0)
                for (int i = 0; i < colours; ++i)
                    c[i] = std::min(1.0, c[i] / a);
            // CMYK to RGB multiplies (1−ink) by (1−black). For example, cyan 1 and black 0 give
            // red 0 with green and blue 1.
            if (photometric == PHOTOMETRIC_SEPARATED) {
                for (int i = 0; i < 3; ++i)
                    out[i] = to8((1 - c[i]) * (1 - c[3]));
            } else if (colours == 3) {
                for (int i = 0; i < 3; ++i)
                    out[i] = to8(c[i]);
            } else {
                // MINISWHITE stores 0 as white, so its value is inverted.
                const double grey = photometric == PHOTOMETRIC_MINISWHITE ? 1 - c[0] : c[0];
                out[0] = out[1] = out[2] = to8(grey);
            }
            out[3] = to8(a);
        }
    }
    return height;
}

// True for the forms readRows reads.
bool readsRows(TIFF* tiff) {
    const int photometric = field<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC);
    const int samples = field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL);
    const SampleLayout layout{field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE),
                              field<std::uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT)};
    // A handful of extra samples at most keeps a row's buffer within a few
    // times the picture's own.
    if (TIFFIsTiled(tiff) || !layout.supported() || samples > 8 ||
        field<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG) != PLANARCONFIG_CONTIG)
        return false;
    // Each form needs at least its colour samples, and CMYK needs the CMYK ink set, because
    // readRows counts four colours for every SEPARATED file.
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        return samples >= 1;
    case PHOTOMETRIC_RGB:
        return samples >= 3;
    case PHOTOMETRIC_SEPARATED:
        return samples >= 4 && field<std::uint16_t>(tiff, TIFFTAG_INKSET) == INKSET_CMYK;
    default:
        return false;
    }
}

// libtiff's own conversion, for every other form it knows; it hands alpha
// over premultiplied. Returns whether any pixel decoded.
bool readThroughRgba(TIFF* tiff, int width, int height, std::uint8_t* rgba) {
    char message[1024];
    // TIFFRGBAImageOK refuses forms libtiff cannot convert; the text it writes into message is not
    // used.
    if (!TIFFRGBAImageOK(tiff, message)) return false;
    // libtiff fills the buffer in place, one 32-bit word per pixel. The loop then rewrites each
    // word as four bytes, reading the word before writing over it.
    auto* raster = reinterpret_cast<std::uint32_t*>(rgba);
    TIFFReadRGBAImageOriented(tiff, std::uint32_t(width), std::uint32_t(height), raster,
                              ORIENTATION_TOPLEFT, 0);
    bool any = false;
    // The read's own result is not checked: any pixel other than zero counts as decoded.
    for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i) {
        const std::uint32_t p = raster[i];
        any |= p != 0;
        std::uint8_t* out = rgba + i * 4;
        const unsigned a = TIFFGetA(p);
        const unsigned r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
        auto straight = [a](unsigned c) {
            // Undoes premultiplication with rounding: red 64 at alpha 128 gives (64·255+64)/128 =
            // 128, and alpha 0 gives 0.
            return std::uint8_t(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
        };
        out[0] = straight(r);
        out[1] = straight(g);
        out[2] = straight(b);
        out[3] = std::uint8_t(a);
    }
    return any;
}

} // namespace

// The format and request go unread here.
DecodeResult decodeTiff(FileBytes file, const PictureFormat&, const DecodeRequest&) {
    std::unique_ptr<TIFFOpenOptions, Closer> options(TIFFOpenOptionsAlloc());
    // A failed allocation of the options is reported as TooLarge.
    if (!options) return {nullptr, LoadError::TooLarge};
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), silent, nullptr);
    // No buffer of libtiff's own grows past what a picture file may be.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(kMaxPictureBytes));
    // reader and options are declared before tiff, so they are destroyed after TIFFClose and
    // outlive every libtiff call.
    Reader reader{file};
    std::unique_ptr<TIFF, Closer> tiff(
        TIFFClientOpenExt("picture", "rm", &reader, readData, writeNothing, seekData, closeNothing,
                          fileSize, nullptr, nullptr, options.get()));
    if (!tiff) return {nullptr, LoadError::Corrupt};
    const auto width = field<std::uint32_t>(tiff.get(), TIFFTAG_IMAGEWIDTH);
    const auto height = field<std::uint32_t>(tiff.get(), TIFFTAG_IMAGELENGTH);
    if (width == 0 || height == 0) return {nullptr, LoadError::Corrupt};
    // Checked before the width·4·height buffer is made.
    if (!pictureSizeAllowed(width, height)) return {nullptr, LoadError::TooLarge};
    // Rows that never decode stay transparent.
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<std::uint8_t> rgba(stride * height, 0);
    const bool any = readsRows(tiff.get())
                         ? readRows(tiff.get(), int(width), int(height), rgba.data()) > 0
                         : readThroughRgba(tiff.get(), int(width), int(height), rgba.data());
    // A file from which no pixel decoded is reported as corrupt.
    if (!any) return {nullptr, LoadError::Corrupt};
    return {graphicFromRgbRows(rgba.data(), stride, int(width), int(height), true)};
}

} // namespace orvel
