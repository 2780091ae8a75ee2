#include "show/picture_chooser.h"

#include <algorithm>

#include "base/random.h"
#include "config/ini_file.h"
#include "imaging/date_taken.h"
#include "os/file_reading.h"
#include "os/paths.h"
#include "os/state_folder.h"
#include "show/portrait_pairs.h"

namespace orvel {

namespace {

// A shuffle state file is a few lines; anything larger is not one.
constexpr std::size_t kMaxShuffleStateSize = 4096;

} // namespace

bool AllPicturesSame(const TextList& pictures) {
    return std::adjacent_find(pictures.begin(), pictures.end(), std::not_equal_to<>()) ==
           pictures.end();
}

int PictureChooser::Pick(const std::string& current, int& sequenceIndex) {
    const TextList& pictures = settings_.Pictures;
    const int count = static_cast<int>(pictures.size());
    if (AllPicturesSame(pictures)) return 0;
    if (settings_.RandomImage) {
        const int index = settings_.ShuffleMode ? NextShuffled(current) : NextRandom(current);
        if (firstPictures_) firstPictures_->push_back(pictures[std::size_t(index)]);
        firstPictures_ = nullptr;
        return index;
    }
    do
        if (++sequenceIndex > count - 1) sequenceIndex = 0;
    while (std::erase(passOver_, sequenceIndex) > 0);
    return sequenceIndex;
}

std::vector<int> PictureChooser::Upcoming(const std::string& current, int sequenceIndex, int count,
                                          int roundEnd) {
    const TextList& pictures = settings_.Pictures;
    const int size = static_cast<int>(pictures.size());
    if (AllPicturesSame(pictures)) return {};
    std::vector<int> upcoming;
    if (settings_.RandomImage && settings_.ShuffleMode) {
        if (!shuffle_) return {};
        const int left = size - shuffle_->Position();
        return shuffle_->Upcoming(left <= roundEnd ? left : count);
    }
    if (settings_.RandomImage) {
        std::erase_if(drawnAhead_, [size](int index) { return index >= size; });
        // Each choice drawn ahead differs from the one before it, as Pick's do.
        while (int(drawnAhead_.size()) < count) {
            const std::string& before =
                drawnAhead_.empty() ? current : pictures[std::size_t(drawnAhead_.back())];
            int index;
            do
                index = Random(size);
            while (pictures[std::size_t(index)] == before);
            drawnAhead_.push_back(index);
        }
        return {drawnAhead_.begin(), drawnAhead_.begin() + count};
    }
    for (int step = 1; step < size && int(upcoming.size()) < count; ++step) {
        const int index = (sequenceIndex + step) % size;
        if (std::ranges::find(passOver_, index) == passOver_.end()) upcoming.push_back(index);
    }
    return upcoming;
}

void PictureChooser::TakeUpcoming(int index) {
    if (settings_.RandomImage && settings_.ShuffleMode) {
        if (shuffle_) shuffle_->Take(index);
    } else if (settings_.RandomImage) {
        if (const auto at = std::ranges::find(drawnAhead_, index); at != drawnAhead_.end())
            drawnAhead_.erase(at);
    } else {
        passOver_.push_back(index);
    }
}

int PictureChooser::NextRandom(const std::string& current) {
    const TextList& pictures = settings_.Pictures;
    const int count = static_cast<int>(pictures.size());
    // Choices drawn ahead come first; one that meets its twin on screen is dropped.
    while (!drawnAhead_.empty()) {
        const int index = drawnAhead_.front();
        drawnAhead_.pop_front();
        if (index < count && pictures[std::size_t(index)] != current) return index;
    }
    if (firstPictures_ && !firstPictures_->empty()) {
        // One draw among the pictures no other monitor started at.
        std::vector<int> apart;
        for (int i = 0; i < count; ++i)
            if (std::ranges::find(*firstPictures_, pictures[std::size_t(i)]) ==
                firstPictures_->end())
                apart.push_back(i);
        if (!apart.empty()) return apart[std::size_t(Random(int(apart.size())))];
    }
    int index;
    do
        index = Random(count);
    while (pictures[index] == current);
    return index;
}

int PictureChooser::NextShuffled(const std::string& current) {
    // Each round's seed comes from the process-wide generator, so a seeded
    // show repeats its order.
    const auto seed = [] { return std::uint32_t(Random(0x7FFFFFFF)); };
    if (!shuffle_) {
        shuffle_ = MakeShuffle(seed());
        // A damaged state file, or one of another list, leaves the fresh round.
        if (const SmallFile saved = ReadSmallFile(stateFile_, kMaxShuffleStateSize);
            saved.status == SmallFile::Outcome::Read)
            shuffle_->Restore(saved.bytes);
    }
    if (dates_) {
        // A new round takes the day it is dealt on and all the dates read so far.
        shuffle_->SetToday(DayOf(localNow()));
        if (dates_->Finished()) shuffle_->SetDays(dates_->Days());
    }
    if (firstPictures_) shuffle_->BringForward(*firstPictures_);
    return shuffle_->Next(current, seed());
}

std::unique_ptr<ShuffleOrder> PictureChooser::MakeShuffle(std::uint32_t seed) {
    if (settings_.ShuffleMode != 2) return std::make_unique<ShuffleOrder>(settings_.Pictures, seed);
    dates_ = std::make_unique<PictureDates>(settings_.Pictures, DatesCacheFile(stateFile_));
    return std::make_unique<ShuffleOrder>(settings_.Pictures, seed, DayOf(localNow()),
                                          dates_->Days());
}

void PictureChooser::Follow(const ListEdit& edit) {
    // Choices drawn ahead and partners to pass over keep to their entries.
    for (int& index : drawnAhead_)
        index = PartnerPlaceAfter(edit, index);
    for (int& index : passOver_)
        index = PartnerPlaceAfter(edit, index);
    std::erase(drawnAhead_, -1);
    std::erase(passOver_, -1);
    if (!shuffle_) return;
    shuffle_->Remove(edit);
    if (!edit.added.empty()) shuffle_->Add(edit, std::uint32_t(Random(0x7FFFFFFF)));
    // The days read belong to the list as it was: they are read again for
    // this one, from the cache for the pictures that stayed.
    if (dates_)
        dates_ = std::make_unique<PictureDates>(settings_.Pictures, DatesCacheFile(stateFile_));
    SavePlace();
}

void PictureChooser::SavePlace() const {
    if (!shuffle_ || stateFile_.empty()) return;
    // A place that cannot be kept costs only fairness across runs.
    if (MakeFolders(FolderOf(stateFile_))) WriteFileSafely(stateFile_, shuffle_->State());
}

} // namespace orvel
