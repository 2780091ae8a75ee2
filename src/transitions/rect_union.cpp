#include "transitions/rect_union.h"

#include <algorithm>
#include <climits>

namespace orvel {

Region RectUnion::Build(const TRect& within) const {
    // Pieces cut to the frame, in order of their top edge and, among equal
    // tops, of their left edge, so each band's newcomers merge into the
    // active list without a sort of their own.
    std::vector<TRect> pieces;
    pieces.reserve(rects_.size());
    for (const TRect& r : rects_) {
        const TRect cut = Intersect(r, within);
        if (!cut.IsEmpty()) pieces.push_back(cut);
    }
    const auto byTop = [](const TRect& a, const TRect& b) { return a.Top < b.Top; };
    const auto byLeft = [](const TRect& a, const TRect& b) { return a.Left < b.Left; };
    if (std::is_sorted(pieces.begin(), pieces.end(), byTop)) {
        // Strips listed from the top down only need each run of one top sorted.
        for (auto run = pieces.begin(); run != pieces.end();) {
            const auto end = std::find_if(
                run, pieces.end(), [top = run->Top](const TRect& r) { return r.Top != top; });
            if (!std::is_sorted(run, end, byLeft)) std::sort(run, end, byLeft);
            run = end;
        }
    } else {
        std::sort(pieces.begin(), pieces.end(), [](const TRect& a, const TRect& b) {
            return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
        });
    }

    // The pieces crossing the current band, sorted by left edge. A band ends
    // at the next top to come or the first bottom among the active pieces.
    std::vector<TRect> active, merged;
    std::vector<Region::Span> spans;
    RegionBuilder builder;
    std::size_t next = 0;
    int top = 0;
    while (next < pieces.size() || !active.empty()) {
        if (active.empty()) top = pieces[next].Top;
        std::size_t end = next;
        while (end < pieces.size() && pieces[end].Top == top)
            ++end;
        if (end != next) {
            merged.clear();
            std::merge(active.begin(), active.end(), pieces.begin() + std::ptrdiff_t(next),
                       pieces.begin() + std::ptrdiff_t(end), std::back_inserter(merged), byLeft);
            active.swap(merged);
            next = end;
        }
        int bottom = next < pieces.size() ? pieces[next].Top : INT_MAX;
        spans.clear();
        for (const TRect& r : active) {
            bottom = std::min(bottom, r.Bottom);
            if (!spans.empty() && spans.back().right >= r.Left)
                spans.back().right = std::max(spans.back().right, r.Right);
            else
                spans.push_back({r.Left, r.Right});
        }
        builder.addBand(top, bottom, spans);
        std::erase_if(active, [bottom](const TRect& r) { return r.Bottom <= bottom; });
        top = bottom;
    }
    return builder.take();
}

} // namespace orvel
