#include "gfx/box_blur.h"

#include <algorithm>
#include <vector>

namespace orvel {

namespace {

// One pass along a line of `count` samples `step` bytes apart; `line` holds a
// copy of them so the pass can write in place.
void blurLine(std::uint8_t* first, int count, std::ptrdiff_t step, int radius,
              std::vector<std::uint8_t>& line) {
    line.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        line[std::size_t(i)] = first[i * step];
    auto at = [&](int i) { return int(line[std::size_t(std::clamp(i, 0, count - 1))]); };
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        first[i * step] = std::uint8_t((sum + window / 2) / window);
        sum += at(i + radius + 1) - at(i - radius);
    }
}

} // namespace

void boxBlur(MutablePixelRows rows, int radius, int passes) {
    if (radius < 1 || rows.width <= 0 || rows.height <= 0 || !rows.data) return;
    const int bpp = rows.bytesPerPixel;
    std::vector<std::uint8_t> line;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < rows.height; ++y)
            for (int c = 0; c < bpp; ++c)
                blurLine(rows.data + y * rows.stride + c, rows.width, bpp, radius, line);
        for (int x = 0; x < rows.width; ++x)
            for (int c = 0; c < bpp; ++c)
                blurLine(rows.data + x * bpp + c, rows.height, rows.stride, radius, line);
    }
}

} // namespace orvel
