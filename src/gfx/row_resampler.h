#pragma once
// Nearest-pixel resampling of whole rows through one column table, by byte
// permutes: each piece of the output row takes its bytes from one window of
// source bytes, and is one load of the window, one permute and one store. Built
// once per stretch copy, applied to every row.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/processor_unit.h"

namespace orvel {

// Units the resampler can be held to, narrowest first; each is tested
// against ResampleRowDirect on a processor that has it.
//  - Scalar: a gather, a pixel at a time.
//  - Ssse3: pieces of up to five pixels, each one 16-byte shuffle.
//  - Avx512Vbmi: blocks of 64 output bytes, each one permute over a window of
//    up to 256 source bytes, written in whole cache lines.
inline constexpr ProcessorUnits kResampleUnits{ProcessorUnit::Scalar, ProcessorUnit::Ssse3,
                                               ProcessorUnit::Avx512Vbmi};

// The rule as written, one byte at a time: output pixel i is the three bytes
// at in + offsets[i]. The reference for every unit.
void ResampleRowDirect(std::uint8_t* out, const std::uint8_t* in, const int* offsets, int count);

class RowResampler {
  public:
    // What the resampler knows of a copy's rows.
    struct Rows {
        // offsets[i] is the byte offset, in the source row, of output pixel
        // i's sample (three bytes a pixel); the table outlives the resampler.
        const int* offsets = nullptr;
        int count = 0;
        // The first output row's first byte; its place in a cache line.
        const std::uint8_t* firstOut = nullptr;
        // Bytes of pixels in a source row. Rows that sample less than that go
        // in pairs: the gaps between part rows otherwise leave the permutes
        // waiting for their source.
        std::int64_t sourceRowBytes = 0;
        // Whether each row replaces a whole row of the destination, and the
        // destination's size: either way its rows are not worth caching.
        bool wholeRows = false;
        std::size_t destinationBytes = 0;
        // Whether rows are read back soon after (copied to the rows below
        // them): then they stay in the cache.
        bool readBack = false;
    };

    // A unit wider than the processor has is narrowed to what it has, and
    // one that gains nothing on this table to the next narrower.
    explicit RowResampler(const Rows& rows, ProcessorUnit unit = kResampleUnits.Widest());
    ~RowResampler();
    RowResampler(const RowResampler&) = delete;
    RowResampler& operator=(const RowResampler&) = delete;

    // The unit the rows are drawn with.
    ProcessorUnit unit() const { return unit_; }

    // Writes the table's pixels to out from the source row at in, of which
    // `readable` bytes may be read. The row may wait to be drawn with the
    // next one; flush() draws it. Call flush() before anything else touches
    // the rows drawn so far.
    void draw(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable);
    // Table entries [first, first + count) only, drawn at once (a row cut by
    // a clip); a waiting row is drawn first.
    void drawPart(std::uint8_t* out, const std::uint8_t* in, int first, int count,
                  std::int64_t readable);
    void flush();

  private:
    struct Piece {
        int source; // first source byte the piece reads
        int pixels;
    };
    struct Block {
        int source, at, bytes; // first source byte read; output bytes [at, at + bytes)
    };
    // Blocks of up to 64 bytes, whole cache lines from output byte lead_ on,
    // each from window_ source bytes.
    bool planBlocks(int phase);
    // Pieces of up to five pixels, each from 16 source bytes.
    void planPieces();
    void apply(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable) const;
    void applyPair(std::uint8_t* out0, const std::uint8_t* in0, std::uint8_t* out1,
                   const std::uint8_t* in1, std::int64_t readable) const;
    void applyBlocks(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable) const;
    // The blocks of one row, or of two, whose every window is readable.
    template <int Window>
    void permutePair(std::uint8_t* out0, const std::uint8_t* in0, std::uint8_t* out1,
                     const std::uint8_t* in1) const;
    template <int Window, bool Lines>
    void permuteBlocks(std::uint8_t* out, const std::uint8_t* in) const;
    void applyPieces(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable) const;
    // Table entries [first, first + count) a pixel at a time.
    void gather(std::uint8_t* out, const std::uint8_t* in, int first, int count,
                std::int64_t readable) const;
    // Output bytes [from, to) one by one, where a permute would read or write
    // past the row.
    void copyBytes(std::uint8_t* out, const std::uint8_t* in, int from, int to) const;

    const int* offsets_;
    int count_;
    ProcessorUnit unit_ = ProcessorUnit::Scalar;
    bool stream_ = false; // whole cache lines go past the cache
    bool pair_ = false;   // rows wait to be drawn two at a time
    int highest_ = 0;     // the table's highest offset
    int lead_ = 0;
    int window_ = 128;
    int reach_ = 0;             // source bytes the blocks' windows read, from the row's start
    std::vector<Block> blocks_; // empty where the row goes in pieces
    std::vector<Piece> pieces_;
    std::vector<std::uint8_t> masks_; // 64 bytes a block, or 16 a piece
    struct Waiting {
        std::uint8_t* out = nullptr;
        const std::uint8_t* in = nullptr;
        std::int64_t readable = 0;
    } waiting_;
};

} // namespace orvel
