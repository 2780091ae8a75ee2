#pragma once
// How the picture list changed when the folders it was expanded from changed:
// which entries stayed (and where they are now), which left, which joined.
// Everything that holds a place in the list takes its new place from here.

#include "os/paths.h"

#include <vector>

namespace orvel {

struct ListEdit {
    // For each entry of the old list, its index in the new one; -1 when it left.
    std::vector<int> newIndexOf;
    // The new list's indexes of the entries that joined, ascending.
    std::vector<int> added;
    // The texts of the entries that left.
    TextList left;

    bool Unchanged() const;
    // Where a place of the old list is now: the entry's new index, or for one
    // that left, that of the nearest entry before it that stayed (-1 when
    // none), so that the show goes on from there. -1 stays -1; a place beyond
    // the old list counts as its last entry.
    int Follow(int index) const;
};

// The edit from `before` to `after`, each text of `before` matched to the same
// text in `after` (a text listed twice, twin to twin, in order).
ListEdit EditBetween(const TextList& before, const TextList& after);

} // namespace orvel
