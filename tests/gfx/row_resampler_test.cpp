// Every resampling unit against the rule byte by byte, on every machine:
// units this processor cannot execute are skipped, all others run, whatever
// the widest. Rows at every cache-line phase, of one pixel, with tails shorter
// than a vector, squeezed past every window width, and read from the last row
// of a picture, where a window would run past the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/row_resampler.h"
#include "support/processor_units.h"

namespace orvel {
namespace {

// Byte offsets of count output pixels sampling source columns [from, to) by
// pixel centres, as a stretch copy builds them.
std::vector<int> Offsets(int from, int to, int count, bool mirror) {
    std::vector<int> offsets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const long long k = mirror ? count - 1 - i : i;
        offsets[std::size_t(i)] = 3 * (from + int((2 * k + 1) * (to - from) / (2LL * count)));
    }
    return offsets;
}

std::uint8_t SourceByte(std::size_t i, int row) {
    return std::uint8_t(i * 7 + i / 251 + 31 * row);
}

// Output rows in one buffer whose first row starts `phase` bytes into a cache
// line, with guard bytes around every row. Rows of a bitmap whose stride is
// no whole number of cache lines start each at a different phase.
class Rows {
  public:
    static constexpr std::uint8_t kGuard = 0xA5;
    Rows(int bytes, int rows, int phase, bool wholeLines = true)
        : stride_((bytes + 64 + 63) / 64 * 64 + (wholeLines ? 0 : 24)), phase_(phase),
          buffer_(std::size_t(stride_) * rows + 192, kGuard) {}
    std::uint8_t* row(int y) {
        const auto base = reinterpret_cast<std::uintptr_t>(buffer_.data());
        return buffer_.data() + ((64 - base % 64) % 64) + 64 + phase_ + std::size_t(stride_) * y;
    }
    // Whether the bytes around row y's first `bytes` are untouched.
    bool guarded(int y, int bytes) {
        const std::uint8_t* r = row(y);
        return std::all_of(r - 32, r, [](std::uint8_t b) { return b == kGuard; }) &&
               std::all_of(r + bytes, r + bytes + 32, [](std::uint8_t b) { return b == kGuard; });
    }

  private:
    int stride_, phase_;
    std::vector<std::uint8_t> buffer_;
};

using RowResamplerUnits = test::ProcessorUnitTest;

TEST_P(RowResamplerUnits, EachRowEqualsTheRule) {
    struct Case {
        int srcWidth, count;
        bool mirror = false;
        int from = 0, to = 0; // source columns [from, to); to 0 for the whole row
    };
    const Case cases[] = {
        {1, 1},
        {1, 5},
        {7, 1},
        {2, 3, true},
        {5, 5},
        {6, 6, true},
        {9, 21},
        {21, 22},
        {40, 43, true},
        {64, 100},
        {400, 1000},
        {997, 1000},
        {1000, 997, true},
        {1000, 560},
        {1000, 430},
        {1000, 300},
        {1000, 260, true},
        {1000, 200},
        {1000, 130},
        {300, 1001, true},
        {1000, 430, false, 100, 700},
        {1000, 300, false, 50, 950},
        {1000, 21, false, 990, 1000},
    };
    std::set<ProcessorUnit> used;
    for (const Case& c : cases)
        for (const int phase : {0, 1, 17, 48, 63})
            for (const bool lastRow : {false, true}) {
                // The last row of a picture may be read to its end and no further.
                const int srcBytes = 3 * c.srcWidth, readable = lastRow ? srcBytes : 2 * srcBytes;
                std::vector<std::uint8_t> source(static_cast<std::size_t>(readable));
                for (std::size_t i = 0; i < source.size(); ++i)
                    source[i] = SourceByte(i, 0);
                const std::vector<int> offsets =
                    Offsets(c.from, c.to ? c.to : c.srcWidth, c.count, c.mirror);
                const int bytes = 3 * c.count;
                Rows out(bytes, 1, phase);
                RowResampler resampler({.offsets = offsets.data(),
                                        .count = c.count,
                                        .firstOut = out.row(0),
                                        .sourceRowBytes = srcBytes},
                                       GetParam());
                used.insert(resampler.unit());
                resampler.draw(out.row(0), source.data(), readable);
                resampler.flush();
                std::vector<std::uint8_t> direct(static_cast<std::size_t>(bytes));
                ResampleRowDirect(direct.data(), source.data(), offsets.data(), c.count);
                const std::string what = std::to_string(c.srcWidth) + " into " +
                                         std::to_string(c.count) + " at phase " +
                                         std::to_string(phase) + (lastRow ? ", last row" : "");
                ASSERT_TRUE(std::equal(direct.begin(), direct.end(), out.row(0))) << what;
                ASSERT_TRUE(out.guarded(0, bytes)) << what;
            }
    // A unit that never draws its own rows would pass above unseen.
    EXPECT_TRUE(used.count(GetParam()));
}

// Rows drawn in pairs (each reading part of its source row), past the cache
// (whole rows, or rows of a frame too big to cache) and read back, over an odd
// number of rows so one waits for flush(); a cut row in the middle is drawn
// through part of the table, after the row waiting before it.
TEST_P(RowResamplerUnits, RowsInPairsAndPastTheCacheEqualTheRule) {
    struct Case {
        const char* what;
        int srcWidth, from, to, count;
        bool wholeRows;
        std::size_t destinationBytes;
        bool readBack;
    };
    constexpr std::size_t kFrame4k = std::size_t{3840} * 2160 * 3;
    const Case cases[] = {
        {"part rows in pairs", 1000, 100, 700, 430, false, 0, false},
        {"part rows read back", 1000, 50, 950, 997, false, 0, true},
        {"whole rows streamed", 1000, 0, 1000, 700, true, 0, false},
        {"a 4K frame's rows streamed", 4000, 0, 4000, 3840, false, kFrame4k, false},
        {"a 4K frame's rows from part of a picture", 3000, 400, 2600, 3840, false, kFrame4k, false},
    };
    const int rows = 9, cut = 4;
    for (const Case& c : cases)
        for (const auto& [phase, wholeLines] : {std::pair{0, true}, {13, true}, {0, false}}) {
            const int srcBytes = 3 * c.srcWidth, bytes = 3 * c.count;
            std::vector<std::uint8_t> source(static_cast<std::size_t>(srcBytes) * rows);
            for (std::size_t i = 0; i < source.size(); ++i)
                source[i] = SourceByte(i % std::size_t(srcBytes), int(i / std::size_t(srcBytes)));
            const std::vector<int> offsets = Offsets(c.from, c.to, c.count, false);
            Rows out(bytes, rows, phase, wholeLines);
            RowResampler resampler({.offsets = offsets.data(),
                                    .count = c.count,
                                    .firstOut = out.row(0),
                                    .sourceRowBytes = srcBytes,
                                    .wholeRows = c.wholeRows,
                                    .destinationBytes = c.destinationBytes,
                                    .readBack = c.readBack},
                                   GetParam());
            // Rows bottom up, as a picture turned upside down is drawn.
            for (int y = 0; y < rows; ++y) {
                const int sy = rows - 1 - y;
                const std::uint8_t* in = source.data() + std::size_t(srcBytes) * sy;
                const std::int64_t readable = std::int64_t(srcBytes) * (rows - sy);
                if (y == cut)
                    resampler.drawPart(out.row(y) + 30, in, 10, c.count - 20, readable);
                else
                    resampler.draw(out.row(y), in, readable);
            }
            resampler.flush();
            for (int y = 0; y < rows; ++y) {
                const std::uint8_t* in = source.data() + std::size_t(srcBytes) * (rows - 1 - y);
                std::vector<std::uint8_t> direct(static_cast<std::size_t>(bytes), Rows::kGuard);
                if (y == cut)
                    ResampleRowDirect(direct.data() + 30, in, offsets.data() + 10, c.count - 20);
                else
                    ResampleRowDirect(direct.data(), in, offsets.data(), c.count);
                ASSERT_TRUE(std::equal(direct.begin(), direct.end(), out.row(y)))
                    << c.what << " at phase " << phase << (wholeLines ? "" : " and on") << ", row "
                    << y;
                ASSERT_TRUE(out.guarded(y, bytes)) << c.what << ", row " << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Units, RowResamplerUnits, testing::ValuesIn(kResampleUnits.units),
                         test::UnitName);

} // namespace
} // namespace orvel
