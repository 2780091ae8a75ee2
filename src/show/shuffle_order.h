#pragma once
// A fair random order of the picture list: each round shows every entry once,
// in an order dealt from a seed, before the next round is dealt. No text is
// shown twice in a row, within a round or where two rounds meet: an entry
// listed twice that cannot be kept from its twin at a round's end gives up
// its turn there, the same picture being on screen. The place in the rounds is a few lines of text,
// so a later run over the same list goes on where this one stopped.
//
// A weighted order deals each round by WeightedRound (see weighted_round.h)
// from the entries' folders and dates and the day the round was dealt; its
// place records that day and a mark of the dates, so a later run deals the
// same round again; one that knows other dates by then (more of them read)
// starts a fresh round. A place of the fair order is no place of the weighted one
// nor the other way round: switching starts a fresh round.
//
// Only the main thread uses it, through the slideshow driver.

#include "os/paths.h"
#include "show/list_edit.h"
#include "show/weighted_round.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

class ShuffleOrder {
  public:
    // `pictures` must outlive the order; a first round is dealt from `seed`.
    ShuffleOrder(const TextList& pictures, std::uint32_t seed);
    // The weighted order, its first round dealt on `today` by the days the
    // entries were taken (one per entry, kUnknownDay where none is known;
    // empty when none is known yet).
    ShuffleOrder(const TextList& pictures, std::uint32_t seed, std::int32_t today,
                 std::vector<std::int32_t> days);

    // The weighted order's day and dates for the rounds dealt from now on;
    // the round under way keeps its order.
    void SetToday(std::int32_t today) { today_ = today; }
    void SetDays(std::vector<std::int32_t> days) { days_ = std::move(days); }

    // Takes up the place a run saved with State(). False, keeping the round it
    // had, when the text is damaged or was saved for another list.
    bool Restore(std::string_view state);
    // The place: the list it belongs to, the round's seed, the entry shown
    // before the round began, and how far the round has got; for the
    // weighted order also the day it was dealt and a mark of its dates.
    std::string State() const;

    // The index of the next entry; `current` is the text on screen now.
    // `nextSeed` deals each further round.
    int Next(std::string_view current, std::uint32_t nextSeed);

    // Moves the first entry left in this round whose text is none of `avoid`
    // to the round's next place, the others keeping their order (the round
    // still shows each entry once). False when every one left is avoided.
    bool BringForward(const std::vector<std::string>& avoid);

    // The list changed under the order (list_edit.h); call Remove, then Add,
    // once the list holds its new texts. Remove takes the entries that left
    // out of the round and renumbers the rest; Add deals the entries that
    // joined into what is left of this round, at places drawn from `seed`, so
    // they come up in this round and not only the next. The weighted order's
    // dates follow their entries, the new ones' unknown until SetDays. The
    // place the order keeps then belongs to the new list: a later run over
    // it takes it up.
    void Remove(const ListEdit& edit);
    void Add(const ListEdit& edit, std::uint32_t seed);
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
    // Deals a fresh round; the weighted order takes today_ and days_ for it.
    void Deal();
    // Orders the round by its seed (and its day and dates when weighted).
    void Arrange();
    // The mark of days_ a round dealt now records; 0 when it would be dealt
    // without dates.
    std::uint64_t DaysMark() const;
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

    bool weighted_ = false;
    std::int32_t today_ = 0;         // the day the next round is dealt on
    std::vector<std::int32_t> days_; // the dates the next round is dealt by
    std::int32_t roundToday_ = 0;    // the day this round was dealt on
    std::uint64_t roundDays_ = 0;    // DaysMark() of the dates it was dealt by
};

// The file a saver's shuffle place is kept in: in the state folder, named
// after the settings file, with a short mark of its path so that two savers
// of the same name in different folders keep two places. "" when the
// environment names no state folder.
std::string ShuffleStateFile(const std::string& settingsName, const std::string& settingsPath);

// A 64-bit FNV-1a hash of the text: how the place and the date cache name an entry.
std::uint64_t TextHash(std::string_view text);

} // namespace orvel
