#pragma once
// The pictures the show has put on screen, oldest first and at most a given
// number of them, and which of them is on screen: what stepping back and
// forward by hand walks through before the show chooses new pictures.
// Positions count from the oldest; a stale position (the history changed
// since) is simply not found.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace orvel {

class ShowHistory {
  public:
    struct Shown {
        std::string entry;
        int sequenceIndex;
        // The portrait shown beside it; "" when it stood alone.
        std::string partner = {};
    };
    // A picture of the history and where it stands.
    struct Place {
        Shown shown;
        int position;
    };

    explicit ShowHistory(std::size_t length) : FLength(length) {}

    // `entry` is on screen: the one at `position` when the show stepped to it
    // and it is still there, else a new newest picture (the oldest then
    // forgotten beyond the length), with `partner` beside it.
    void Remember(int position, const std::string& entry, int sequenceIndex,
                  const std::string& partner = {});

    // The picture after the one on screen, after steps back; none at the newest.
    std::optional<Place> After() const;
    // The picture before the one on screen, forgetting on the way those that
    // `exists` says are gone; none at the oldest.
    std::optional<Place> Before(const std::function<bool(const std::string&)>& exists);
    // Forgets the picture at `position` when it still holds `entry` (gone
    // since it was shown) and returns the one on screen; none otherwise.
    std::optional<Shown> Forget(int position, const std::string& entry);

    // The picture list changed: each picture's place in list order becomes `place(old)`.
    void Renumber(const std::function<int(int)>& place);

    std::size_t Size() const { return FShown.size(); }

  private:
    bool Holds(int position, const std::string& entry) const;

    std::size_t FLength;
    std::deque<Shown> FShown;
    std::size_t FOnScreen = 0; // when FShown holds any
};

} // namespace orvel
