#pragma once
// The days the pictures of the list were taken, for the weighted round.
// Reading the metadata of a large library takes far too long for the start
// of a show, so the days found are kept in a cache file beside the shuffle's
// place: a show starts with the days the cache holds, and a thread of its own
// reads the others (the EXIF date, else the file's time, as the folder order
// by date taken does) and writes the cache again. An entry keeps its cached
// day while its text stays in the list; a picture replaced under the same
// name keeps the day of the one before.
//
// Only the main thread uses it, through the picture chooser.

#include "os/paths.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvel {

struct DateTaken;

// The day number of a date taken (see DayNumber).
std::int32_t DayOf(const DateTaken& date);

// The cache's text for the entries whose day is known: a header line, then
// one line per entry, the hash of its text (TextHash) and its day.
std::string DatesCacheText(const TextList& pictures, const std::vector<std::int32_t>& days);
// The days `text` holds for the entries of `pictures`, kUnknownDay for the
// others; all unknown when the text is not a cache.
std::vector<std::int32_t> DaysFromCache(std::string_view text, const TextList& pictures);

// The cache file beside the shuffle place `stateFile` ("" for "").
std::string DatesCacheFile(const std::string& stateFile);

class PictureDates {
  public:
    // Takes up the cache at once and starts reading the days it lacks.
    // `cacheFile` "" keeps nothing between runs.
    PictureDates(const TextList& pictures, std::string cacheFile);
    // Stops the reading between two files and waits for it.
    ~PictureDates();
    PictureDates(const PictureDates&) = delete;
    PictureDates& operator=(const PictureDates&) = delete;

    // The days known: one per entry of the list as it was given,
    // kUnknownDay where none is.
    const std::vector<std::int32_t>& Days() const { return days_; }
    // True once, when the reading has ended: Days() then holds all it found
    // and the cache has been written.
    bool Finished();

  private:
    void Read();

    TextList pictures_; // a copy: the reader must not see the list change
    std::string cacheFile_;
    std::vector<std::int32_t> days_;
    std::vector<std::size_t> missing_; // entries the cache lacked
    std::vector<std::int32_t> found_;  // their days, written by the reader
    std::atomic<bool> done_{false}, stop_{false};
    bool taken_ = false;
    std::thread reader_;
};

} // namespace orvel
