#pragma once
// Which entry of the picture list the show brings next: in list order, at
// random, or by the fair or the weighted shuffle, whose place is kept in a
// state file between runs. The first random choice can be kept apart from
// the first pictures of the show's other monitors.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "settings/saver_setting.h"
#include "show/picture_dates.h"
#include "show/shuffle_order.h"

namespace orvel {

// True when the list holds no entry, one entry, or only equal texts (exact,
// letter case counts).
bool AllPicturesSame(const TextList& pictures);

class PictureChooser {
  public:
    // The settings are read when used, never copied; they must outlive the chooser.
    explicit PictureChooser(const TSaverSetting& settings) : settings_(settings) {}

    // The index of the entry after `current`, whose place in list order is
    // `sequenceIndex`; list order moves `sequenceIndex` on to the entry it
    // returns. The list must not be empty. Random choices draw from the
    // process-wide generator.
    int Pick(const std::string& current, int& sequenceIndex);

    // The entries the show would bring after the one Pick gave last (at
    // `sequenceIndex`, `current` on screen), nearest first and at most
    // `count`: the next ones in list order, random choices drawn now that the
    // following Picks give, or what the fair shuffle's round still holds,
    // all of it once no more than `roundEnd` are left.
    std::vector<int> Upcoming(const std::string& current, int sequenceIndex, int count,
                              int roundEnd);
    // Entry `index`, one Upcoming gave, is shown now beside the picture Pick
    // gave: list order passes over it once, a random choice drawn ahead is
    // dropped, the fair shuffle's round counts it as shown.
    void TakeUpcoming(int index);

    // See TRunOrvelscreen::StartApartFrom.
    void StartApartFrom(std::vector<std::string>& firstPictures) {
        firstPictures_ = &firstPictures;
    }

    // Where the fair shuffle keeps its place between runs; "" keeps it for
    // this run only.
    void SetStateFile(std::string path) { stateFile_ = std::move(path); }
    const std::string& StateFile() const { return stateFile_; }
    // The list changed (list_edit.h): the fair shuffle's round follows it, new
    // pictures joining this round.
    void Follow(const ListEdit& edit);
    // Keeps the fair shuffle's place once a picture is on its way to the screen.
    void SavePlace() const;

  private:
    // A random choice, apart from the other monitors' first pictures when
    // this is the first.
    int NextRandom(const std::string& current);
    // The shuffle's choice, its place taken up from the state file first.
    int NextShuffled(const std::string& current);
    // The shuffle order of the settings' mode, dealt from `seed`.
    std::unique_ptr<ShuffleOrder> MakeShuffle(std::uint32_t seed);

    const TSaverSetting& settings_;
    std::unique_ptr<ShuffleOrder> shuffle_; // made at the first shuffled choice
    std::unique_ptr<PictureDates> dates_;   // with it, for the weighted shuffle
    std::string stateFile_;
    std::vector<std::string>* firstPictures_ = nullptr; // until the first random choice
    std::deque<int> drawnAhead_; // random choices Upcoming drew, the next first
    std::vector<int> passOver_;  // list order: entries shown ahead, passed over once
};

} // namespace orvel
