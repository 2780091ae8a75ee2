/*
 * Keeps one day per list entry for the weighted shuffle. The constructor fills days_ from the
 * cache text, matching cache lines to entries by the hash of each entry's text. It then starts a
 * reader thread over the entries still unknown. The reader writes only into found_, saves a merged
 * cache and raises done_. Finished is polled on the main thread: it joins the reader and copies
 * found_ into days_ once. The destructor raises stop_ and joins.
 */
#include "show/picture_dates.h"

#include "config/ini_file.h"
#include "imaging/date_taken.h"
#include "os/file_reading.h"
#include "os/state_folder.h"
#include "show/shuffle_order.h"
#include "show/weighted_round.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>

namespace orvel {

namespace {

constexpr std::string_view kCacheHeader = "orvel dates 1\n";

} // namespace

std::int32_t DayOf(const DateTaken& date) {
    return DayNumber(date.year, date.month, date.day);
}

std::string DatesCacheText(const TextList& pictures, const std::vector<std::int32_t>& days) {
    std::string text(kCacheHeader);
    char line[48];
    // Unknown days are not written, so those entries are read again on the next run.
    for (std::size_t i = 0; i < pictures.size() && i < days.size(); ++i) {
        if (days[i] == kUnknownDay) continue;
        // Each line is the hash as sixteen zero-padded hex digits, a space and the decimal day.
        // Any such line fits the 48-byte buffer.
        const int length =
            std::snprintf(line, sizeof line, "%016llx %d\n",
                          static_cast<unsigned long long>(TextHash(pictures[i])), int(days[i]));
        text.append(line, std::size_t(length));
    }
    return text;
}

std::vector<std::int32_t> DaysFromCache(std::string_view text, const TextList& pictures) {
    std::vector<std::int32_t> days(pictures.size(), kUnknownDay);
    // Any other text leaves every entry unknown, so all of them are read again.
    if (!text.starts_with(kCacheHeader)) return days;
    text.remove_prefix(kCacheHeader.size());
    std::unordered_map<std::uint64_t, std::int32_t> cached;
    while (!text.empty()) {
        // A last line without a newline runs to the end of the text, because find's npos is
        // clamped to the size.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::uint64_t hash = 0;
        std::int32_t day = 0;
        const char* last = line.data() + line.size();
        const auto [at, error] = std::from_chars(line.data(), last, hash, 16);
        // A damaged line is passed over: its entry is read again.
        if (error != std::errc() || at == last || *at != ' ') continue;
        const auto [dayEnd, dayError] = std::from_chars(at + 1, last, day);
        // A line with anything after the day is dropped. When two lines share a hash, the later
        // one wins.
        if (dayError == std::errc() && dayEnd == last && day != kUnknownDay) cached[hash] = day;
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (const auto it = cached.find(TextHash(pictures[i])); it != cached.end())
            days[i] = it->second;
    return days;
}

std::string DatesCacheFile(const std::string& stateFile) {
    if (stateFile.empty()) return {};
    const std::string_view base = WithoutExtension(stateFile);
    return std::string(base) + ".dates";
}

PictureDates::PictureDates(const TextList& pictures, std::string cacheFile)
    : pictures_(pictures), cacheFile_(std::move(cacheFile)) {
    // A cache of a hundred thousand entries is a few megabytes.
    const SmallFile cache = ReadSmallFile(cacheFile_);
    // A cache that cannot be read counts as empty text, which makes every entry missing.
    days_ = DaysFromCache(cache.status == SmallFile::Outcome::Read ? cache.bytes : "", pictures_);
    for (std::size_t i = 0; i < days_.size(); ++i)
        if (days_[i] == kUnknownDay) missing_.push_back(i);
    // found_ runs parallel to missing_. Because the reader writes only there, days_ stays the main
    // thread's alone until Finished merges the two.
    found_.assign(missing_.size(), kUnknownDay);
    if (missing_.empty())
        done_ = true;
    else
        reader_ = std::thread([this] { Read(); });
}

PictureDates::~PictureDates() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
}

void PictureDates::Read() {
    bool foundAny = false;
    // Stop is checked between files, so the destructor waits for at most the one file being read.
    for (std::size_t k = 0; k < missing_.size() && !stop_.load(std::memory_order_relaxed); ++k)
        if (const auto date = pictureDateTaken(pictures_[missing_[k]])) {
            found_[k] = DayOf(*date);
            foundAny = true;
        }
    // What was found is kept even when the show ends first, so the next
    // run reads only the rest.
    if (foundAny && !cacheFile_.empty() && MakeFolders(FolderOf(cacheFile_))) {
        // A copy, since days_ belongs to the main thread while the reader runs.
        std::vector<std::int32_t> days = days_;
        for (std::size_t k = 0; k < missing_.size(); ++k)
            days[missing_[k]] = found_[k];
        WriteFileSafely(cacheFile_, DatesCacheText(pictures_, days));
    }
    // The release pairs with the acquire in Finished, so found_ is complete when Finished sees
    // done_.
    done_.store(true, std::memory_order_release);
}

bool PictureDates::Finished() {
    // taken_ makes this true only once. Later calls return false and leave days_ as merged.
    if (taken_ || !done_.load(std::memory_order_acquire)) return false;
    if (reader_.joinable()) reader_.join();
    for (std::size_t k = 0; k < missing_.size(); ++k)
        days_[missing_[k]] = found_[k];
    taken_ = true;
    return true;
}

} // namespace orvel
