#pragma once
// Union of many rectangles built in one sweep from the top down, so that a comb
// or ragged edge of hundreds of pieces costs about as much as its bands, not as
// much as merging every piece into a growing region.

#include <vector>

#include "gfx/rect.h"
#include "gfx/region.h"

namespace orvel {

class RectUnion {
  public:
    // Adds r; an empty rectangle adds nothing.
    void Add(const TRect& r) {
        if (!r.IsEmpty()) rects_.push_back(r);
    }
    void Add(int left, int top, int right, int bottom) { Add(TRect{left, top, right, bottom}); }

    // The union of everything added, cut to `within`.
    Region Build(const TRect& within) const;

  private:
    std::vector<TRect> rects_;
};

} // namespace orvel
