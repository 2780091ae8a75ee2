#include "transitions/rect_union.h"

#include <algorithm>

namespace orvel {

Region RectUnion::Build(const TRect& within) const {
    // Pieces cut to the frame, in order of their top edge.
    std::vector<TRect> pieces;
    pieces.reserve(rects_.size());
    for (const TRect& r : rects_) {
        const TRect cut = Intersect(r, within);
        if (!cut.IsEmpty()) pieces.push_back(cut);
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const TRect& a, const TRect& b) { return a.Top < b.Top; });

    std::vector<int> edges;
    edges.reserve(2 * pieces.size());
    for (const TRect& r : pieces)
        edges.insert(edges.end(), {r.Top, r.Bottom});
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // The pieces crossing the current band, sorted by left edge.
    std::vector<TRect> active;
    std::vector<Region::Span> spans;
    RegionBuilder builder;
    std::size_t next = 0;
    const auto byLeft = [](const TRect& a, const TRect& b) { return a.Left < b.Left; };
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k], bottom = edges[k + 1];
        std::erase_if(active, [top](const TRect& r) { return r.Bottom <= top; });
        const std::size_t old = active.size();
        while (next < pieces.size() && pieces[next].Top == top)
            active.push_back(pieces[next++]);
        if (active.size() != old) {
            std::sort(active.begin() + old, active.end(), byLeft);
            std::inplace_merge(active.begin(), active.begin() + old, active.end(), byLeft);
        }
        spans.clear();
        for (const TRect& r : active) {
            if (!spans.empty() && spans.back().right >= r.Left)
                spans.back().right = std::max(spans.back().right, r.Right);
            else
                spans.push_back({r.Left, r.Right});
        }
        builder.addBand(top, bottom, spans);
    }
    return builder.take();
}

} // namespace orvel
