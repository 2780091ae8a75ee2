#pragma once

#include "gfx/rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace orvel {

class Region;

// Largest pixel buffer any picture may need. Decoders check a declared size
// against it before they allocate, so a hostile header cannot exhaust memory.
constexpr std::size_t kMaxPictureBytes = std::size_t(512) << 20;

// True when a width x height 24-bit bitmap stays within kMaxPictureBytes.
bool pictureSizeAllowed(long long width, long long height);

// Memory for pictures: their pixels and the files they are decoded from.
// Blocks of a few MiB and more are laid in 2 MiB pages, and the last few
// released are kept for the next picture: a fresh block costs the kernel a
// clear of every page, which for a photograph costs more than decoding it.
// Any thread may allocate and release.
struct PictureMemoryRelease {
    std::size_t capacity = 0; // of a block in large pages; 0 for a small one
    void operator()(std::uint8_t* p) const;
};
using PictureMemory = std::unique_ptr<std::uint8_t[], PictureMemoryRelease>;
// At least `bytes` bytes, contents undefined. Throws std::bad_alloc.
PictureMemory allocatePictureMemory(std::size_t bytes);

// A 24-bit bitmap: 3 bytes per pixel in blue-green-red order, rows of
// stride() bytes (a multiple of 4) from the top row down.
//
// The bitmap carries its canvas lock (recursive, like a canvas lock of the
// component library) and an optional clip region that the raster routines
// honour; set the clip only through ClipScope.
class Bitmap {
  public:
    static constexpr int kBytesPerPixel = 3;

    Bitmap() = default;
    // Black pixels. Throws std::bad_alloc for a size beyond kMaxPictureBytes.
    Bitmap(int width, int height);
    Bitmap(int width, int height, TColor fill);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap() = default;

    // Pixels left as the allocator gives them; for decoders that write every one.
    static Bitmap uninitialized(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    TRect bounds() const { return {0, 0, width_, height_}; }
    std::size_t byteSize() const { return std::size_t(stride_) * std::size_t(height_); }

    std::uint8_t* row(int y);
    const std::uint8_t* row(int y) const;
    std::uint8_t* data() { return pixels_.get(); }
    const std::uint8_t* data() const { return pixels_.get(); }

    TColor pixel(int x, int y) const;
    void setPixel(int x, int y, TColor c);

    // New size, contents discarded (black). 0 by 0 makes the bitmap empty.
    void setSize(int width, int height);
    // New size keeping the shared pixels aligned at the top left; pixels
    // that the new size adds are filled with `fill`.
    void resize(int width, int height, TColor fill);
    // Releases the pixels: the bitmap becomes empty.
    void clear();

    // Canvas lock, usable with std::lock_guard / std::unique_lock.
    void lock() { lock_.lock(); }
    void unlock() { lock_.unlock(); }
    bool try_lock() { return lock_.try_lock(); }

    const Region* clip() const { return clip_; }

    friend bool operator==(const Bitmap& a, const Bitmap& b); // same size and pixels

  private:
    friend class ClipScope;
    struct Uninit {};
    Bitmap(int width, int height, Uninit);

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    PictureMemory pixels_;
    std::recursive_mutex lock_;
    const Region* clip_ = nullptr;
};

} // namespace orvel
