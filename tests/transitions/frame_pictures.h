#pragma once
// Pictures for frame tests: the incoming picture codes each pixel's own
// coordinates, and the snapshot has a red byte no incoming pixel has, so any
// frame pixel tells where it came from.

#include "platform/bitmap.h"
#include "platform/rect.h"

namespace orvel::test {

inline Bitmap SnapshotPicture(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, rgb(255, std::uint8_t(x * 3 + y * 5), std::uint8_t(x ^ y)));
    return b;
}

inline Bitmap IncomingPicture(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(
                x, y,
                rgb(std::uint8_t((x >> 8) + 16 * (y >> 8)), std::uint8_t(y), std::uint8_t(x)));
    return b;
}

inline bool FromSnapshot(TColor c) {
    return redOf(c) == 255;
}

// The incoming picture's pixel a frame pixel shows.
inline TPoint SourceOf(TColor c) {
    return {blueOf(c) + 256 * (redOf(c) & 15), greenOf(c) + 256 * (redOf(c) >> 4)};
}

} // namespace orvel::test
