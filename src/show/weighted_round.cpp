#include "show/weighted_round.h"

#include "base/random.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <set>
#include <unordered_map>

namespace orvel {

namespace {

// How much a new picture outweighs an old one, and how fast that fades: a
// picture of today weighs 1 + kRecentBoost, one a year old half that boost.
constexpr double kRecentBoost = 2.0;
constexpr double kBoostHalfLifeDays = 365.0;

struct Civil {
    int year, month, day;
};

// The inverse of DayNumber.
Civil CivilOf(std::int32_t days) {
    const std::int64_t z = std::int64_t(days) + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (month <= 2)), month, day};
}

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Taken on this day of an earlier year; a 29 February picture keeps its day
// on the 28th when this year has no 29th.
bool OnThisDay(std::int32_t taken, const Civil& today) {
    if (taken == kUnknownDay) return false;
    const Civil when = CivilOf(taken);
    if (when.year >= today.year || when.month != today.month) return false;
    if (when.day == today.day) return true;
    return when.month == 2 && when.day == 29 && today.day == 28 && !LeapYear(today.year);
}

// Where an entry would like to stand: this day's pictures before all others,
// then an exponential race whose rate is the entry's weight, so a heavier
// entry tends to come earlier without being sorted ahead.
struct Rank {
    bool later;
    double race;
    int index;
    auto operator<=>(const Rank&) const = default;
};

// Over places 1..n, the outstanding deadlines falling at each place, kept
// so that one question is quick: is there a place p >= t by which more
// deadlines fall than there are places from t to p? The tree holds
// V(p) = (deadlines falling at or before p) - p, a deadline served lowers
// V from its place on, and the question is whether the largest V from t
// on reaches 1 - t.
class DeadlineTree {
  public:
    explicit DeadlineTree(const std::vector<std::int64_t>& falling) : size_(falling.size()) {
        while (leaves_ < size_)
            leaves_ *= 2;
        most_.assign(2 * leaves_, std::numeric_limits<std::int64_t>::min() / 2);
        add_.assign(2 * leaves_, 0);
        std::int64_t sum = 0;
        for (std::size_t p = 0; p < size_; ++p)
            most_[leaves_ + p] = (sum += falling[p]) - std::int64_t(p + 1);
        for (std::size_t i = leaves_ - 1; i > 0; --i)
            most_[i] = std::max(most_[2 * i], most_[2 * i + 1]);
    }
    // A deadline at `place` served.
    void Serve(std::int64_t place) { Add(1, 1, std::int64_t(leaves_), place, -1); }
    // Whether the deadlines from `place` on leave no room for another entry first.
    bool Pressed(std::int64_t place) const {
        return Most(1, 1, std::int64_t(leaves_), place) >= 1 - place;
    }

  private:
    // Adds `delta` to V at places from..end within node i spanning [lo, hi].
    void Add(std::size_t i, std::int64_t lo, std::int64_t hi, std::int64_t from, int delta) {
        if (hi < from) return;
        if (lo >= from) {
            most_[i] += delta;
            add_[i] += delta;
            return;
        }
        const std::int64_t mid = (lo + hi) / 2;
        Add(2 * i, lo, mid, from, delta);
        Add(2 * i + 1, mid + 1, hi, from, delta);
        most_[i] = add_[i] + std::max(most_[2 * i], most_[2 * i + 1]);
    }
    std::int64_t Most(std::size_t i, std::int64_t lo, std::int64_t hi, std::int64_t from) const {
        if (hi < from) return std::numeric_limits<std::int64_t>::min() / 2;
        if (lo >= from) return most_[i];
        const std::int64_t mid = (lo + hi) / 2;
        return add_[i] + std::max(Most(2 * i, lo, mid, from), Most(2 * i + 1, mid + 1, hi, from));
    }

    std::size_t size_, leaves_ = 1;
    std::vector<std::int64_t> most_, add_;
};

} // namespace

std::int32_t DayNumber(int year, int month, int day) {
    const int y = year - (month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int FolderShareBound(int inFolder, int total, int window) {
    return int(std::int64_t(window) * inFolder / total) + 2;
}

std::string_view EntryFolder(std::string_view entry) {
    const std::size_t cut = entry.find_last_of("/\\");
    return cut == std::string_view::npos ? std::string_view() : entry.substr(0, cut);
}

// The folder rule as two limits on each folder's count c after t places of
// N, its share being n: c <= t*n/N + 1 (never a picture ahead of its share
// more than one) and c >= t*n/N - 1 (never more than one behind). Each place
// goes to the folder whose deadline for staying within the second limit
// cannot wait; else, among the folders the first limit allows, to the one
// whose next entry ranks first.
std::vector<int> DealWeightedRound(std::span<const RoundEntry> entries, std::int32_t today,
                                   std::uint32_t seed) {
    const std::int64_t total = std::int64_t(entries.size());
    std::vector<int> order;
    order.reserve(entries.size());
    if (total == 0) return order;

    const Civil now = CivilOf(today);
    const Generator draw(seed);
    std::vector<Rank> ranks(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::int32_t day = entries[i].day;
        double weight = 1.0;
        if (day != kUnknownDay)
            weight +=
                kRecentBoost * std::exp2(-double(std::max(0, today - day)) / kBoostHalfLifeDays);
        // A uniform draw in (0, 1]; -log of it is exponential with mean 1.
        const double uniform = (double(draw(0x7FFFFFFF)) + 1.0) / double(0x7FFFFFFF);
        ranks[i] = {!OnThisDay(day, now), -std::log(uniform) / weight, int(i)};
    }

    // Each folder's entries, best rank first, folders numbered by first appearance.
    std::unordered_map<std::uint32_t, int> folderOf;
    std::vector<std::vector<int>> folders;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto [at, added] = folderOf.try_emplace(entries[i].folder, int(folders.size()));
        if (added) folders.emplace_back();
        folders[std::size_t(at->second)].push_back(int(i));
    }
    for (std::vector<int>& members : folders)
        std::sort(members.begin(), members.end(),
                  [&](int a, int b) { return ranks[std::size_t(a)] < ranks[std::size_t(b)]; });

    const std::size_t folderCount = folders.size();
    std::vector<std::int64_t> taken(folderCount, 0);
    auto size = [&](std::size_t f) { return std::int64_t(folders[f].size()); };
    // The last place (counted from 1) where the folder's next entry keeps it
    // at most one behind its share.
    auto deadline = [&](std::size_t f) { return (taken[f] + 1) * total / size(f) + 1; };
    // The first place where its next entry keeps it at most one ahead.
    auto opening = [&](std::size_t f) { return (taken[f] * total + size(f) - 1) / size(f); };
    auto next = [&](std::size_t f) {
        return ranks[std::size_t(folders[f][std::size_t(taken[f])])];
    };

    // The open folders (those the first limit allows now) by their next
    // entry's rank and by deadline.
    std::set<std::pair<std::int64_t, std::size_t>> openByDeadline;
    std::set<std::pair<Rank, std::size_t>> openByRank;
    // Folders the first limit holds back, by the place they open at.
    using Waiting = std::pair<std::int64_t, std::size_t>;
    std::priority_queue<Waiting, std::vector<Waiting>, std::greater<>> waiting;
    // Every deadline of every entry: a folder's k-th entry falls due at
    // k * N / n + 1, whichever place its earlier ones took.
    std::vector<std::int64_t> falling(std::size_t(total) + 1, 0);
    for (std::size_t f = 0; f < folderCount; ++f)
        for (std::int64_t k = 1; k <= size(f); ++k)
            ++falling[std::size_t(k * total / size(f))];
    DeadlineTree due(falling);
    auto openUp = [&](std::size_t f) {
        openByRank.emplace(next(f), f);
        openByDeadline.emplace(deadline(f), f);
    };
    for (std::size_t f = 0; f < folderCount; ++f)
        openUp(f);
    for (std::int64_t place = 1; place <= total; ++place) {
        // The limits cannot both fail to leave a folder open (the counts
        // would sum to more than the places); should they, the first one
        // gives way.
        while (!waiting.empty() && (waiting.top().first <= place || openByRank.empty())) {
            openUp(waiting.top().second);
            waiting.pop();
        }
        // Are the places up to some place p all owed to deadlines falling
        // by p? Then there is no room for a free choice.
        const bool pressed = due.Pressed(place);
        const std::size_t chosen =
            pressed ? openByDeadline.begin()->second : openByRank.begin()->second;

        due.Serve(deadline(chosen));
        openByDeadline.erase({deadline(chosen), chosen});
        openByRank.erase({next(chosen), chosen});
        order.push_back(folders[chosen][std::size_t(taken[chosen])]);
        if (++taken[chosen] == size(chosen)) continue;
        if (opening(chosen) <= place + 1)
            openUp(chosen);
        else
            waiting.emplace(opening(chosen), chosen);
    }
    return order;
}

} // namespace orvel
