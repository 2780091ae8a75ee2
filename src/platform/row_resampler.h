#pragma once
// Nearest-pixel resampling of whole rows through one column table, by byte
// permutes: each piece of the output row takes its bytes from one window of
// source bytes, and is one load of the window, one permute and one store. Built
// once per stretch copy, applied to every row.

#include <cstdint>
#include <vector>

namespace orvel {

class RowResampler {
  public:
    // offsets[i] is the byte offset, in the source row, of output pixel i's
    // sample (three bytes a pixel). `phase` is the output rows' address modulo
    // 64: the widest permute stores whole cache lines when it is right, and
    // past the cache when `stream` says the rows are not read back soon.
    RowResampler(const int* offsets, int count, int phase, bool stream);

    // False where the processor has no byte permute, or the table has no
    // pieces of three pixels on average: then the caller's own loop is as fast.
    bool usable() const { return usable_; }

    // Writes the count pixels to out from the source row at in, of which
    // `readable` bytes may be read.
    void apply(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable) const;
    // Two rows at once, each block's order read once for both; `readable`
    // bytes may be read from each of the two source rows.
    void apply(std::uint8_t* out0, const std::uint8_t* in0, std::uint8_t* out1,
               const std::uint8_t* in1, std::int64_t readable) const;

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
    void applyBlocks(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable) const;
    // The blocks of one row, or of two, whose every window is readable.
    template <int Window>
    void permutePair(std::uint8_t* out0, const std::uint8_t* in0, std::uint8_t* out1,
                     const std::uint8_t* in1) const;
    template <int Window, bool Lines>
    void permuteBlocks(std::uint8_t* out, const std::uint8_t* in) const;
    void applyPieces(std::uint8_t* out, const std::uint8_t* in, std::int64_t readable) const;
    // Output bytes [from, to) one by one, where a permute would read or write
    // past the row.
    void copyBytes(std::uint8_t* out, const std::uint8_t* in, int from, int to) const;

    const int* offsets_;
    int count_;
    bool stream_;
    bool usable_ = false;
    int lead_ = 0;
    int window_ = 128;
    int reach_ = 0;             // source bytes the blocks' windows read, from the row's start
    std::vector<Block> blocks_; // empty where the row goes in pieces
    std::vector<Piece> pieces_;
    std::vector<std::uint8_t> masks_; // 64 bytes a block, or 16 a piece
};

} // namespace orvel
