/*
 * Holds a picture as rows of 3-byte blue, green, red pixels, each row padded to a multiple of four
 * bytes, in one block freed with free. Every constructor goes through the uninitialized one, which
 * checks the size with pictureSizeAllowed and gets memory from AllocatePixels, where big bitmaps
 * get 2 MiB-aligned memory marked for huge pages. Copies allocate anew, while moves hand the block
 * over and leave the source empty. Size changes build a new bitmap and move it in.
 */
#include "platform/bitmap.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace orvel {

namespace {

// Rounds a row up to four bytes: a width of 5 at 3 bytes a pixel is 15 bytes, stored as 16.
int strideFor(int width) {
    return (width * Bitmap::kBytesPerPixel + 3) & ~3;
}

} // namespace

namespace {

// Frames are walked row by row through several bitmaps at once; in pages of
// 4 KiB a full-screen frame needs more translations than the processor
// keeps, so bitmaps of a few MiB and more ask for 2 MiB pages.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::uint8_t* AllocatePixels(std::size_t bytes) {
    // Blocks of 4 MiB or more are rounded up to whole 2 MiB pages, as aligned_alloc needs a size
    // that is a multiple of its alignment: 1920×1080 at 3 bytes is 6,220,800 bytes, which becomes
    // 6,291,456. Smaller blocks use plain malloc.
    const bool large = bytes >= 2 * kLargePage;
    const std::size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    void* p = large ? std::aligned_alloc(kLargePage, rounded) : std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    if (!large) return static_cast<std::uint8_t*>(p);
#ifdef MADV_HUGEPAGE
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<std::uint8_t*>(p);
}

} // namespace

bool pictureSizeAllowed(long long width, long long height) {
    if (width < 0 || height < 0) return false;
    if (width == 0 || height == 0) return true;
    // Dividing the limit by height, rather than multiplying stride by height, keeps the check
    // itself from overflowing; a zero side passed above as an empty picture.
    const long long stride = (width * Bitmap::kBytesPerPixel + 3) & ~3LL;
    return width <= (1LL << 30) && height <= (1LL << 30) &&
           stride <= static_cast<long long>(kMaxPictureBytes) / height;
}

void Bitmap::FreePixels::operator()(std::uint8_t* p) const {
    std::free(p);
}

Bitmap::Bitmap(int width, int height, Uninit) {
    if (!pictureSizeAllowed(width, height)) throw std::bad_alloc();
    // A zero side leaves the bitmap empty, with no pixel block.
    if (width == 0 || height == 0) return;
    width_ = width;
    height_ = height;
    stride_ = strideFor(width);
    pixels_.reset(AllocatePixels(byteSize()));
}

Bitmap::Bitmap(int width, int height) : Bitmap(width, height, Uninit{}) {
    if (pixels_) std::memset(pixels_.get(), 0, byteSize());
}

// Only width pixels a row are written, so row padding keeps whatever the allocation held.
Bitmap::Bitmap(int width, int height, TColor fill) : Bitmap(width, height, Uninit{}) {
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* p = row(y);
        for (int x = 0; x < width_; ++x, p += 3) {
            p[0] = blueOf(fill);
            p[1] = greenOf(fill);
            p[2] = redOf(fill);
        }
    }
}

Bitmap Bitmap::uninitialized(int width, int height) {
    return Bitmap(width, height, Uninit{});
}

Bitmap::Bitmap(const Bitmap& other) : Bitmap(other.width_, other.height_, Uninit{}) {
    if (pixels_) std::memcpy(pixels_.get(), other.pixels_.get(), byteSize());
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) {
        // The copy is made first, so a failed allocation throws before this bitmap changes.
        Bitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The lock and the clip belong to this bitmap object, not to its pixels.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(other.width_), height_(other.height_), stride_(other.stride_),
      pixels_(std::move(other.pixels_)) {
    // The source keeps zero sizes to match its now empty pixel block.
    other.width_ = other.height_ = other.stride_ = 0;
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        stride_ = other.stride_;
        pixels_ = std::move(other.pixels_);
        other.width_ = other.height_ = other.stride_ = 0;
    }
    return *this;
}

std::uint8_t* Bitmap::row(int y) {
    assert(y >= 0 && y < height_);
    return pixels_.get() + std::size_t(y) * std::size_t(stride_);
}

const std::uint8_t* Bitmap::row(int y) const {
    assert(y >= 0 && y < height_);
    return pixels_.get() + std::size_t(y) * std::size_t(stride_);
}

TColor Bitmap::pixel(int x, int y) const {
    assert(x >= 0 && x < width_);
    const std::uint8_t* p = row(y) + x * 3;
    return rgb(p[2], p[1], p[0]);
}

void Bitmap::setPixel(int x, int y, TColor c) {
    assert(x >= 0 && x < width_);
    std::uint8_t* p = row(y) + x * 3;
    p[0] = blueOf(c);
    p[1] = greenOf(c);
    p[2] = redOf(c);
}

void Bitmap::setSize(int width, int height) {
    // At the same size the block is reused and zeroed; any other size gets a new zeroed bitmap.
    if (width == width_ && height == height_) {
        if (pixels_) std::memset(pixels_.get(), 0, byteSize());
        return;
    }
    Bitmap next(width, height);
    *this = std::move(next);
}

void Bitmap::resize(int width, int height, TColor fill) {
    if (width == width_ && height == height_) return;
    Bitmap next(width, height, fill);
    // Only the overlap is copied: 4×3 resized to 2×5 keeps 2 columns of rows 0–2, and rows 3–4 are
    // all `fill`.
    const int w = std::min(width, width_), h = std::min(height, height_);
    for (int y = 0; y < h; ++y)
        std::memcpy(next.row(y), row(y), std::size_t(w) * 3);
    *this = std::move(next);
}

void Bitmap::clear() {
    pixels_.reset();
    width_ = height_ = stride_ = 0;
}

// Each row compares only width×3 bytes, so padding that may differ between equal pictures is
// ignored.
bool operator==(const Bitmap& a, const Bitmap& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) return false;
    for (int y = 0; y < a.height_; ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width_) * 3) != 0) return false;
    return true;
}

} // namespace orvel
