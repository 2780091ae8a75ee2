#include "gfx/raster.h"

#include "gfx/row_resampler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvel {

namespace {

// Calls run(y, x0, x1) for each run [x0, x1) of row y that lies inside area,
// the bitmap and its clip region, top row first.
template <class Run> void forEachRun(const Bitmap& dst, TRect area, Run&& run) {
    area = Intersect(area, dst.bounds());
    if (area.IsEmpty()) return;
    const Region* clip = dst.clip();
    if (!clip) {
        for (int y = area.Top; y < area.Bottom; ++y)
            run(y, area.Left, area.Right);
        return;
    }
    for (const Region::Band& band : clip->bands()) {
        if (band.bottom <= area.Top) continue;
        if (band.top >= area.Bottom) break;
        const int y0 = std::max(band.top, area.Top), y1 = std::min(band.bottom, area.Bottom);
        const auto spans = clip->spans(band);
        for (int y = y0; y < y1; ++y)
            for (const Region::Span& s : spans) {
                const int x0 = std::max(s.left, area.Left), x1 = std::min(s.right, area.Right);
                if (x0 < x1) run(y, x0, x1);
            }
    }
}

// Index of the source sample for destination index i of n, over a source
// range of length m starting at first: the sample whose span holds i's centre.
inline int sampleOf(long long i, long long n, long long m, int first) {
    return first + int(((2 * i + 1) * m) / (2 * n));
}

} // namespace

void fillRect(Bitmap& dst, const TRect& r, TColor c) {
    const TRect area = Intersect(r.Normalized(), dst.bounds());
    if (area.IsEmpty()) return;
    std::vector<std::uint8_t> pattern(std::size_t(area.Width()) * 3);
    for (std::size_t i = 0; i < pattern.size(); i += 3) {
        pattern[i] = blueOf(c);
        pattern[i + 1] = greenOf(c);
        pattern[i + 2] = redOf(c);
    }
    forEachRun(dst, area, [&](int y, int x0, int x1) {
        std::memcpy(dst.row(y) + x0 * 3, pattern.data(), std::size_t(x1 - x0) * 3);
    });
}

void draw(Bitmap& dst, int x, int y, const Bitmap& src) {
    stretchCopy(dst, Bounds(x, y, src.width(), src.height()), src, src.bounds());
}

void stretchCopy(Bitmap& dst, const TRect& d, const Bitmap& src, const TRect& s, bool mirrorX,
                 bool mirrorY) {
    const TRect dn = d.Normalized(), sn = s.Normalized();
    mirrorX ^= (d.Right < d.Left) != (s.Right < s.Left);
    mirrorY ^= (d.Bottom < d.Top) != (s.Bottom < s.Top);
    const int dw = dn.Width(), dh = dn.Height(), sw = sn.Width(), sh = sn.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || src.empty()) return;
    TRect area = Intersect(dn, dst.bounds());
    if (area.IsEmpty()) return;

    auto sourceColumn = [&](int x) {
        const int i = x - dn.Left;
        return sampleOf(mirrorX ? dw - 1 - i : i, dw, sw, sn.Left);
    };
    auto sourceRow = [&](int y) {
        const int i = y - dn.Top;
        return sampleOf(mirrorY ? dh - 1 - i : i, dh, sh, sn.Top);
    };
    // The mapping is monotonic, so the columns that sample inside src form one
    // range; cut the area down to it.
    while (area.Left < area.Right && (unsigned)sourceColumn(area.Left) >= (unsigned)src.width())
        ++area.Left;
    while (area.Right > area.Left &&
           (unsigned)sourceColumn(area.Right - 1) >= (unsigned)src.width())
        --area.Right;
    if (area.IsEmpty()) return;

    const bool unscaledColumns = dw == sw && !mirrorX;
    std::vector<int> columnOffset;
    if (!unscaledColumns) {
        columnOffset.resize(std::size_t(area.Width()));
        for (int x = area.Left; x < area.Right; ++x)
            columnOffset[std::size_t(x - area.Left)] = sourceColumn(x) * 3;
    }
    // The resampler chooses its processor path, whether rows wait to go in
    // pairs and whether they are stored past the cache. Rows stretched
    // downwards are read back at once: copied to the rows below them.
    RowResampler resampler({.offsets = columnOffset.data(),
                            .count = int(columnOffset.size()),
                            .firstOut = dst.row(area.Top) + area.Left * 3,
                            .sourceRowBytes = 3 * std::int64_t(src.width()),
                            .wholeRows = area.Left == 0 && area.Right == dst.width() && !dst.clip(),
                            .destinationBytes = dst.byteSize(),
                            .readBack = dh > sh});

    // A row that samples the same source row as the run just drawn above it
    // is a copy of that run: a vertical stretch gathers each source row once.
    int lastY = -1, lastSy = -1, lastX0 = 0, lastX1 = 0;
    forEachRun(dst, area, [&](int y, int x0, int x1) {
        const int sy = sourceRow(y);
        if ((unsigned)sy >= (unsigned)src.height()) return;
        const std::uint8_t* in = src.row(sy);
        std::uint8_t* out = dst.row(y) + x0 * 3;
        const bool repeat = y == lastY + 1 && sy == lastSy && x0 == lastX0 && x1 == lastX1;
        const int above = lastY;
        lastY = y, lastSy = sy, lastX0 = x0, lastX1 = x1;
        if (repeat) {
            resampler.flush();
            std::memcpy(out, dst.row(above) + x0 * 3, std::size_t(x1 - x0) * 3);
            return;
        }
        if (unscaledColumns) {
            std::memcpy(out, in + (x0 - dn.Left + sn.Left) * 3, std::size_t(x1 - x0) * 3);
            return;
        }
        const std::int64_t readable = std::int64_t(src.height() - sy) * src.stride();
        if (x0 == area.Left && x1 == area.Right)
            resampler.draw(out, in, readable);
        else
            resampler.drawPart(out, in, x0 - area.Left, x1 - x0, readable);
    });
    resampler.flush();
}

void drawWithAlpha(Bitmap& dst, int x, int y, const Bitmap& src, const std::uint8_t* alpha) {
    forEachRun(dst, Bounds(x, y, src.width(), src.height()), [&](int row, int x0, int x1) {
        const std::uint8_t* in = src.row(row - y) + (x0 - x) * 3;
        const std::uint8_t* a = alpha + std::size_t(row - y) * src.width() + (x0 - x);
        std::uint8_t* out = dst.row(row) + x0 * 3;
        for (int i = x0; i < x1; ++i, in += 3, out += 3, ++a) {
            const unsigned w = *a;
            if (w == 255) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            } else if (w != 0) {
                for (int c = 0; c < 3; ++c)
                    out[c] = std::uint8_t((in[c] * w + out[c] * (255 - w) + 127) / 255);
            }
        }
    });
}

ClipScope::ClipScope(Bitmap& target, const Region& clip)
    : target_(target), previous_(target.clip_) {
    if (previous_) {
        combined_ = previous_->intersected(clip);
        target_.clip_ = &combined_;
    } else {
        target_.clip_ = &clip;
    }
}

ClipScope::~ClipScope() {
    target_.clip_ = previous_;
}

void drawClipped(Bitmap& dst, int x, int y, const Bitmap& src, const Region& clip) {
    ClipScope scope(dst, clip);
    draw(dst, x, y, src);
}

} // namespace orvel
