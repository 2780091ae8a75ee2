#pragma once
// Nearest-pixel resampling of whole rows through one column table, by byte
// shuffles: the output row is cut into pieces of up to five pixels whose
// samples lie within sixteen source bytes, and each piece is one load, one
// shuffle and one store. Built once per stretch copy, applied to every row.

#include <cstdint>
#include <vector>

namespace orvel {

class RowResampler {
  public:
    // offsets[i] is the byte offset, in the source row, of output pixel i's
    // sample (three bytes a pixel).
    RowResampler(const int* offsets, int count);

    // False where the processor has no byte shuffle, or the table has no
    // pieces of three pixels on average: then the caller's own loop is as fast.
    bool usable() const { return usable_; }

    // Writes the count pixels to out from the source row at in, of which
    // `readable` bytes may be read.
    void apply(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable) const;

  private:
    struct Piece {
        int source; // first source byte the piece reads
        int pixels;
        alignas(16) std::uint8_t mask[16];
    };
    std::vector<Piece> pieces_;
    const int* offsets_;
    int count_;
    bool usable_ = false;
};

} // namespace orvel
