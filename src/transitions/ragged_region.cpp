#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "base/random.h"
#include "transitions/region_builders.h"

namespace orvel {
namespace {

// r1 - r2 with r1 drawn first: a jitter strictly between -j and j, most often
// near 0.
int Jitter(int j, Generator random) {
    const int r1 = random(j);
    const int r2 = random(j);
    return r1 - r2;
}

// Adds the strips of one axis, in the coordinates of that axis: `along` is the
// side the edge travels over, `across` the side the strips are stacked on.
template <class Place>
void AddRaggedAxis(int A, int along, int across, int mode, Generator random, Place place) {
    if (mode == 0) return;
    const int j = A < along ? along / 7 : 0;
    const int reach = 5 + across % 5; // each strip reaches into the next
    for (int c = 0; c < across; c += 5) {
        const int c1 = c + reach;
        switch (mode) {
        case 1:
            place(along - A + Jitter(j, random), along, c, c1);
            break;
        case 2:
            place(0, A + Jitter(j, random), c, c1);
            break;
        case 3: {
            const int inner = (along - A + Jitter(j, random)) / 2;
            const int outer = (along + A + Jitter(j, random)) / 2;
            place(inner, along / 2, c, c1);
            place(along / 2, outer, c, c1);
            break;
        }
        case 4: {
            const int far = along - (A + Jitter(j, random)) / 2;
            const int near = (A + Jitter(j, random)) / 2;
            place(far, along, c, c1);
            place(0, near, c, c1);
            break;
        }
        default:
            break;
        }
    }
}

using Span = Region::Span;

// Appends s to spans listed by left edge, merging it into a span it touches.
inline void Push(std::vector<Span>& out, Span s) {
    if (!out.empty() && out.back().right >= s.left)
        out.back().right = std::max(out.back().right, s.right);
    else
        out.push_back(s);
}

// Calls run(first, end) for each run of set bits, in order; the bits past the
// last strip are clear.
template <class Run> inline void ForEachRun(const std::vector<std::uint64_t>& bits, Run run) {
    int open = -1; // the first bit of a run not yet ended
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const std::uint64_t word = bits[i];
        const int base = int(i * 64);
        for (int at = 0; at < 64;) {
            // Looking for the next set bit outside a run, or the next clear bit inside one.
            const std::uint64_t rest = (open < 0 ? word : ~word) >> at;
            if (rest == 0) break;
            at += std::countr_zero(rest);
            if (open < 0) {
                open = base + at;
            } else {
                run(open, base + at);
                open = -1;
            }
        }
    }
    if (open >= 0) run(open, int(bits.size() * 64));
}

} // namespace

// The strips are laid out on fixed five-pixel steps, so the region is swept
// from the top down directly: the horizontal strips give each row at most two
// of their own (four where two strips overlap), and the vertical strips come
// and go at their ends, tracked as a set of strips whose runs are the row's
// columns.
Region RaggedRegion(int A, int B, int W, int H, int hMode, int vMode, Generator random) {
    struct Strip {
        Span piece[2];
        int count = 0;
    };
    // Horizontal strip k covers rows [5k, 5k + reach) with its pieces cut to the frame.
    std::vector<Strip> rows(H > 0 ? std::size_t(H + 4) / 5 : 0);
    AddRaggedAxis(A, W, H, hMode, random, [&](int a0, int a1, int c0, int) {
        a0 = std::max(a0, 0);
        a1 = std::min(a1, W);
        if (a0 < a1) {
            Strip& strip = rows[std::size_t(c0 / 5)];
            strip.piece[strip.count++] = {a0, a1};
        }
    });
    // Vertical strip k covers columns [5k, 5k + reach); it joins the rows at the
    // top of each of its pieces and leaves at the bottom.
    struct Event {
        int y, strip, delta;
    };
    std::vector<Event> events;
    AddRaggedAxis(B, H, W, vMode, random, [&](int a0, int a1, int c0, int) {
        a0 = std::max(a0, 0);
        a1 = std::min(a1, H);
        if (a0 < a1) {
            events.push_back({a0, c0 / 5, 1});
            events.push_back({a1, c0 / 5, -1});
        }
    });
    RegionBuilder builder;
    if (W <= 0 || H <= 0) return builder.take();
    for (Strip& strip : rows)
        if (strip.count == 2 && strip.piece[1].left < strip.piece[0].left)
            std::swap(strip.piece[0], strip.piece[1]);

    // Events in order of row, by counting.
    std::vector<int> first(std::size_t(H) + 2, 0);
    for (const Event& e : events)
        ++first[std::size_t(e.y) + 1];
    for (std::size_t y = 1; y < first.size(); ++y)
        first[y] += first[y - 1];
    std::vector<Event> byRow(events.size());
    {
        std::vector<int> at(first.begin(), first.end() - 1);
        for (const Event& e : events)
            byRow[std::size_t(at[std::size_t(e.y)]++)] = e;
    }

    const int columns = (W + 4) / 5, columnReach = 5 + W % 5, rowReach = 5 + H % 5;
    std::vector<int> count(std::size_t(columns), 0);
    std::vector<std::uint64_t> bits((std::size_t(columns) + 63) / 64, 0);
    std::vector<Span> across, spans;
    std::size_t e = 0;
    for (int y = 0; y < H;) {
        for (; e < byRow.size() && byRow[e].y == y; ++e) {
            const std::size_t k = std::size_t(byRow[e].strip);
            count[k] += byRow[e].delta;
            const std::uint64_t bit = std::uint64_t(1) << (k & 63);
            if (count[k] > 0)
                bits[k >> 6] |= bit;
            else
                bits[k >> 6] &= ~bit;
        }
        // The row stays the same down to the next strip edge of either axis.
        const int k = y / 5;
        int next = std::min(5 * k + 5, H);
        const bool overlap = k > 0 && y < 5 * k + rowReach - 5;
        if (overlap) next = std::min(next, 5 * k + rowReach - 5);
        if (e < byRow.size()) next = std::min(next, byRow[e].y);

        across.clear();
        const Strip& own = rows[std::size_t(k)];
        if (overlap) {
            const Strip& above = rows[std::size_t(k - 1)];
            across.insert(across.end(), above.piece, above.piece + above.count);
        }
        across.insert(across.end(), own.piece, own.piece + own.count);
        if (overlap)
            std::sort(across.begin(), across.end(), [](Span a, Span b) { return a.left < b.left; });

        spans.clear();
        auto piece = across.begin();
        ForEachRun(bits, [&](int first, int end) {
            const Span run{5 * first, std::min(5 * (end - 1) + columnReach, W)};
            for (; piece != across.end() && piece->left <= run.left; ++piece)
                Push(spans, *piece);
            Push(spans, run);
        });
        for (; piece != across.end(); ++piece)
            Push(spans, *piece);
        builder.addBand(y, next, spans);
        y = next;
    }
    return builder.take();
}

} // namespace orvel
