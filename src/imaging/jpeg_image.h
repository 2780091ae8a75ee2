#pragma once

#include "gfx/rect.h"
#include "imaging/decoded_image.h"

#include <functional>

struct jpeg_decompress_struct;

namespace orvel {

// A JPEG picture decoded by libjpeg with its default decompression options.
// Damaged data (a truncated file included) fails the load rather than give
// a partly grey picture.
//
// Where the picture is to be shown smaller than it is stored, libjpeg can
// decode it at a reduced scale for a fraction of the work: WantedSize, given
// the stored size, says the least size the caller needs, and the decoder
// picks the least scale that still gives at least that.
class TJPEGImage final : public DecodedImage {
  public:
    LoadError loadFromMemory(const std::uint8_t* data, std::size_t size) override;
    // Reads the file as it decodes: a large photograph's bytes are never all
    // held at once.
    LoadError loadFromFile(const std::string& path) override;

    std::function<TSize(TSize stored)> WantedSize;
    // The size in the file, whatever the scale it was decoded at.
    TSize StoredSize() const { return stored_; }

  private:
    // Decodes from the source that `source` sets on libjpeg's state.
    LoadError decode(const std::function<void(jpeg_decompress_struct*)>& source);

    TSize stored_;
};

// The eighths M of the least reduced scale whose result, ceil(size * M / 8)
// on each axis, is at least `wanted`; 8 (full size) where none is. The
// scales are 1/8, 1/4 and 1/2, whose transforms libjpeg-turbo runs in vector
// code: at 3/8, 5/8, 6/8 or 7/8 it falls back to plain C and decodes slower
// than at full size (a 2560x1600 photograph: 18 ms at 6/8, 11 ms at 8/8).
// A picture shown at its own size or enlarged is never decoded reduced.
int reducedScale(TSize stored, TSize wanted);

} // namespace orvel
