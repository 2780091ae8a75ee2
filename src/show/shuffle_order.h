#pragma once
// A fair random order of the picture list: each round shows every entry once,
// in an order dealt from a seed, before the next round is dealt. No text is
// shown twice in a row, within a round or where two rounds meet: an entry
// listed twice that cannot be kept from its twin at a round's end gives up
// its turn there, the same picture being on screen. The place in the rounds is a few lines of text,
// so a later run over the same list goes on where this one stopped.
//
// Only the main thread uses it, through the slideshow driver.

#include "os/paths.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class ShuffleOrder {
  public:
    // `pictures` must outlive the order; a first round is dealt from `seed`.
    ShuffleOrder(const TextList& pictures, std::uint32_t seed);

    // Takes up the place a run saved with State(). False, keeping the round it
    // had, when the text is damaged or was saved for another list.
    bool Restore(std::string_view state);
    // The place: the list it belongs to, the round's seed, the entry shown
    // before the round began, and how far the round has got.
    std::string State() const;

    // The index of the next entry; `current` is the text on screen now.
    // `nextSeed` deals each further round.
    int Next(std::string_view current, std::uint32_t nextSeed);

    // Moves the first entry left in this round whose text is none of `avoid`
    // to the round's next place, the others keeping their order (the round
    // still shows each entry once). False when every one left is avoided.
    bool BringForward(const std::vector<std::string>& avoid);

    // The entries this round brings next, nearest first: at most `count` of
    // them, none of the next round.
    std::vector<int> Upcoming(int count) const;
    // Takes entry `index`, one this round still holds, now: it counts as
    // shown in this round, the others keeping their order. False when the
    // round holds it no more.
    bool Take(int index);

    // How many entries of this round have been taken.
    int Position() const { return position_; }

  private:
    void Deal();
    bool Same(int a, int b) const {
        return (*pictures_)[std::size_t(a)] == (*pictures_)[std::size_t(b)];
    }

    const TextList* pictures_;
    std::uint64_t fingerprint_;
    std::uint32_t seed_;
    int before_ = -1; // the entry shown last before this round, -1 for none
    int position_ = 0;
    int last_ = -1; // the entry Next gave last
    std::vector<int> order_;
};

// The file a saver's shuffle place is kept in: in the state folder, named
// after the settings file, with a short mark of its path so that two savers
// of the same name in different folders keep two places. "" when the
// environment names no state folder.
std::string ShuffleStateFile(const std::string& settingsName, const std::string& settingsPath);

} // namespace orvel
