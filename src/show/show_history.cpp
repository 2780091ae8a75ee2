/*
 * Keeps a bounded deque of shown pictures and the index of the one on screen. Remember either
 * moves that index to a position the show stepped to or appends a newest entry; After and Before
 * read its neighbours, Before first dropping vanished ones; Forget removes one entry; Renumber
 * maps list places after an edit.
 */
#include "show/show_history.h"

namespace orvel {

bool ShowHistory::Holds(int position, const std::string& entry) const {
    return position >= 0 && std::size_t(position) < FShown.size() &&
           FShown[std::size_t(position)].entry == entry;
}

void ShowHistory::Remember(int position, const std::string& entry, int sequenceIndex,
                           const std::string& partner) {
    // Stepping to a picture still held only moves the on-screen index, so stepping forward again
    // adds no duplicate.
    if (Holds(position, entry)) {
        FOnScreen = std::size_t(position);
        return;
    }
    FShown.push_back({entry, sequenceIndex, partner});
    if (FShown.size() > FLength) FShown.pop_front();
    FOnScreen = FShown.size() - 1;
}

std::optional<ShowHistory::Place> ShowHistory::After() const {
    if (FOnScreen + 1 >= FShown.size()) return std::nullopt;
    return Place{FShown[FOnScreen + 1], int(FOnScreen + 1)};
}

std::optional<ShowHistory::Place>
ShowHistory::Before(const std::function<bool(const std::string&)>& exists) {
    while (FOnScreen > 0 && FOnScreen < FShown.size() && !exists(FShown[FOnScreen - 1].entry)) {
        // Erasing the predecessor and decrementing keeps FOnScreen on the same picture: with [a,
        // b, c], c on screen and b gone, this leaves [a, c] at index 1 and returns a at position
        // 0.
        FShown.erase(FShown.begin() + std::ptrdiff_t(FOnScreen) - 1);
        --FOnScreen;
    }
    if (FOnScreen == 0 || FOnScreen >= FShown.size()) return std::nullopt;
    return Place{FShown[FOnScreen - 1], int(FOnScreen - 1)};
}

std::optional<ShowHistory::Shown> ShowHistory::Forget(int position, const std::string& entry) {
    if (!Holds(position, entry)) return std::nullopt;
    FShown.erase(FShown.begin() + position);
    // Erasing an entry before the one on screen shifts that one down by a place.
    if (std::size_t(position) < FOnScreen) --FOnScreen;
    return FShown[FOnScreen];
}

void ShowHistory::Renumber(const std::function<int(int)>& place) {
    for (Shown& shown : FShown)
        shown.sequenceIndex = place(shown.sequenceIndex);
}

} // namespace orvel
