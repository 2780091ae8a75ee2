#include "gfx/bitmap.h"

#include "os/memory_pages.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace orvel {

namespace {

int strideFor(int width) {
    return (width * Bitmap::kBytesPerPixel + 3) & ~3;
}

// Frames are walked row by row through several bitmaps at once; in pages of
// 4 KiB a full-screen frame needs more translations than the processor
// keeps, so bitmaps of a few MiB and more ask for 2 MiB pages.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Released large blocks kept for reuse: enough for the handful of
// screen-sized bitmaps and the decode buffer one picture passes through.
constexpr std::size_t kKeptBlocks = 8;
constexpr std::size_t kKeptBytes = std::size_t{192} << 20;

// Free memory the C library may keep at the top of its heap instead of giving
// it back: more than the region and mask buffers one frame takes and drops.
constexpr std::size_t kHeapSlack = std::size_t{16} << 20;

class BlockCache {
  public:
    BlockCache() {
        // The C library raises its thresholds for handing memory back to the
        // system when it sees a large block freed. Kept blocks are never freed,
        // so without this it would give back the frame's buffers at every frame
        // and the kernel would clear their pages again at the next: styles
        // drawn through a region took 1.5 times as long. Set the thresholds
        // where freeing a screen-sized block would have put them, keeping
        // picture-sized blocks out of the heap.
        SetHeapThresholds(2 * kLargePage, kHeapSlack);
    }

    // A kept block of at least `capacity` bytes and at most twice that (a
    // much larger one stays for a larger picture), or nullptr.
    std::uint8_t* take(std::size_t& capacity) {
        std::lock_guard lock(mutex_);
        std::size_t best = blocks_.size();
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const std::size_t c = blocks_[i].capacity;
            if (c >= capacity && c <= 2 * capacity &&
                (best == blocks_.size() || c < blocks_[best].capacity))
                best = i;
        }
        if (best == blocks_.size()) return nullptr;
        const Block block = blocks_[best];
        blocks_.erase(blocks_.begin() + std::ptrdiff_t(best));
        kept_ -= block.capacity;
        capacity = block.capacity;
        return block.p;
    }
    // Keeps a released block; the oldest ones go back to the system.
    void give(std::uint8_t* p, std::size_t capacity) {
        std::lock_guard lock(mutex_);
        blocks_.push_back({p, capacity});
        kept_ += capacity;
        while (blocks_.size() > kKeptBlocks || kept_ > kKeptBytes) {
            kept_ -= blocks_.front().capacity;
            std::free(blocks_.front().p);
            blocks_.erase(blocks_.begin());
        }
    }

  private:
    struct Block {
        std::uint8_t* p;
        std::size_t capacity;
    };
    std::mutex mutex_;
    std::vector<Block> blocks_; // oldest first
    std::size_t kept_ = 0;
};

// Never destroyed: bitmaps in static storage may be released after it would be.
BlockCache& blockCache() {
    static BlockCache* cache = new BlockCache;
    return *cache;
}

} // namespace

PictureMemory allocatePictureMemory(std::size_t bytes) {
    if (bytes < 2 * kLargePage) {
        void* p = std::malloc(std::max<std::size_t>(bytes, 1));
        if (!p) throw std::bad_alloc();
        return PictureMemory(static_cast<std::uint8_t*>(p));
    }
    std::size_t capacity = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    if (std::uint8_t* kept = blockCache().take(capacity))
        return PictureMemory(kept, PictureMemoryRelease{capacity});
    void* p = std::aligned_alloc(kLargePage, capacity);
    if (!p) throw std::bad_alloc();
    PreferLargePages(p, capacity);
    return PictureMemory(static_cast<std::uint8_t*>(p), PictureMemoryRelease{capacity});
}

void PictureMemoryRelease::operator()(std::uint8_t* p) const {
    if (capacity > 0)
        blockCache().give(p, capacity);
    else
        std::free(p);
}

bool pictureSizeAllowed(long long width, long long height) {
    if (width < 0 || height < 0) return false;
    if (width == 0 || height == 0) return true;
    const long long stride = (width * Bitmap::kBytesPerPixel + 3) & ~3LL;
    return width <= (1LL << 30) && height <= (1LL << 30) &&
           stride <= static_cast<long long>(kMaxPictureBytes) / height;
}

Bitmap::Bitmap(int width, int height, Uninit) {
    if (!pictureSizeAllowed(width, height)) throw std::bad_alloc();
    if (width == 0 || height == 0) return;
    width_ = width;
    height_ = height;
    stride_ = strideFor(width);
    pixels_ = allocatePictureMemory(byteSize());
}

Bitmap::Bitmap(int width, int height) : Bitmap(width, height, Uninit{}) {
    if (pixels_) std::memset(pixels_.get(), 0, byteSize());
}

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
        Bitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The lock and the clip belong to this bitmap object, not to its pixels.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(other.width_), height_(other.height_), stride_(other.stride_),
      pixels_(std::move(other.pixels_)) {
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
    const int w = std::min(width, width_), h = std::min(height, height_);
    for (int y = 0; y < h; ++y)
        std::memcpy(next.row(y), row(y), std::size_t(w) * 3);
    *this = std::move(next);
}

void Bitmap::clear() {
    pixels_.reset();
    width_ = height_ = stride_ = 0;
}

bool operator==(const Bitmap& a, const Bitmap& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) return false;
    for (int y = 0; y < a.height_; ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width_) * 3) != 0) return false;
    return true;
}

} // namespace orvel
