#pragma once
// The order of one weighted round (ShuffleMode 2), dealt from what is known
// of each entry: its folder and the day its picture was taken. Pure: no file
// is read here, so the same facts, day and seed always deal the same order.
//
// The round still shows every entry once. Within it:
// - pictures taken on this day (month and day) of an earlier year come
//   first, a 29 February picture on 28 February of other years;
// - the others are dealt by a weighted draw, a picture weighing
//   1 + 2 * 2^-(its age in years): one taken lately comes before a given
//   old one three times in four, one a year old two times in three, so
//   recent ones come earlier on the whole and old ones still all through;
// - no folder runs ahead of or falls behind its share of the round by more
//   than one picture at any place. So in any stretch of W places a folder of
//   n entries among N holds at most floor(W * n / N) + 2 of them
//   (FolderShareBound): a trip of 600 pictures among 2,000 takes about three
//   places in ten of any evening, never the evening.
// The folder rule comes before the others: a folder's many pictures of this
// day are spread at its share, not all dealt at once.

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace orvel {

// A day as a number: days since 1 January 1970 (proleptic Gregorian).
std::int32_t DayNumber(int year, int month, int day);
inline constexpr std::int32_t kUnknownDay = std::numeric_limits<std::int32_t>::min();

struct RoundEntry {
    std::uint32_t folder = 0;       // entries of one folder share a number
    std::int32_t day = kUnknownDay; // the day taken; unknown weighs as an old picture
};

// The most entries of a folder of `inFolder` among `total` that a stretch of
// `window` consecutive places of a weighted round holds.
int FolderShareBound(int inFolder, int total, int window);

// The folder part of an entry's text (up to its last "/" or "\"), "" for a
// bare name; entries with equal parts are of one folder.
std::string_view EntryFolder(std::string_view entry);

// One round: each index of `entries` once. `today` decides which pictures
// are of this day and how old the others are; `seed` the draw.
std::vector<int> DealWeightedRound(std::span<const RoundEntry> entries, std::int32_t today,
                                   std::uint32_t seed);

} // namespace orvel
