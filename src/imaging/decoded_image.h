#pragma once

#include "gfx/bitmap.h"
#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace orvel {

// Reads a picture file, or its first `limit` bytes, into reusable picture
// memory (`size` bytes), unless it is missing, not a regular file or larger
// than the picture budget.
LoadError readPictureFile(const std::string& path, PictureMemory& bytes, std::size_t& size,
                          std::size_t limit = kMaxPictureBytes);

// A picture decoder that loads a whole file and hands its picture to a
// bitmap. Bad input is a LoadError, never an exception or a crash.
class DecodedImage {
  public:
    virtual ~DecodedImage() = default;
    virtual LoadError loadFromFile(const std::string& path);
    virtual LoadError loadFromMemory(const std::uint8_t* data, std::size_t size) = 0;
    // Hands the decoded picture to a bitmap (moved, no copy).
    void assignTo(Bitmap& target) { target = std::move(bitmap_); }
    const Bitmap& bitmap() const { return bitmap_; }

    using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
    // Opens a regular file of at most kMaxPictureBytes; size gets its length.
    static LoadError openFile(const std::string& path, File& file, std::size_t& size);

  protected:
    Bitmap bitmap_;
};

} // namespace orvel
