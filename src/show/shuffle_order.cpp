/*
 * Deals rounds of list indices, either a seeded swap shuffle or a weighted round built from
 * folders and dates, and hands them out through Next, dealing a new round with a new seed when one
 * runs out. A round is fixed by the list fingerprint, seed, the entry before it and the recorded
 * dates. State writes only these and the position, and Restore deals the same order again through
 * Arrange. Remove and Add follow list edits in place, and BringForward and Take move a chosen
 * index to the current position. When order_ no longer matches the list size, most calls leave it
 * to Next to deal afresh.
 */
#include "show/shuffle_order.h"

#include "base/random.h"
#include "os/state_folder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <numeric>
#include <unordered_map>

namespace orvel {

namespace {

constexpr std::string_view kStateHeader = "orvel shuffle 1";
constexpr std::string_view kWeightedStateHeader = "orvel weighted 1";

std::uint64_t Fnv1a(std::uint64_t hash, std::string_view text) {
    // Each byte is xored in, then the hash is multiplied by the 64-bit prime, in the FNV-1a
    // manner.
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return hash;
}

// Entries never hold a NUL, so it keeps ["ab", "c"] apart from ["a", "bc"].
std::uint64_t Fingerprint(const TextList& pictures) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::string& text : pictures)
        hash = Fnv1a(hash, std::string_view(text.data(), text.size() + 1));
    return hash;
}

std::string Hex(std::uint64_t value, int digits) {
    char text[17];
    // The mask keeps the low 4 * digits bits, so the text never outgrows `digits`: 8 digits print
    // the low 32 bits. Sixteen digits take every bit, which avoids a 64-bit shift.
    std::snprintf(text, sizeof text, "%0*llx", digits,
                  static_cast<unsigned long long>(value) &
                      (digits >= 16 ? ~0ull : (1ull << (4 * digits)) - 1));
    return text;
}

// Reads "name value" (value in `base`) from the front of `rest`, line and all.
template <class T>
bool TakeLine(std::string_view& rest, std::string_view name, T& value, int base = 10) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The line is consumed even when it does not match, so callers chain TakeLine with && and stop
    // at the first failure.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ' ')
        return false;
    line.remove_prefix(name.size() + 1);
    const auto [at, error] = std::from_chars(line.data(), line.data() + line.size(), value, base);
    // The number must fill the rest of the line: "seed 42" gives 42, while "seed 42x" fails.
    return error == std::errc() && at == line.data() + line.size();
}

} // namespace

ShuffleOrder::ShuffleOrder(const TextList& pictures, std::uint32_t seed)
    : pictures_(&pictures), fingerprint_(Fingerprint(pictures)), seed_(seed) {
    Deal();
}

ShuffleOrder::ShuffleOrder(const TextList& pictures, std::uint32_t seed, std::int32_t today,
                           std::vector<std::int32_t> days)
    : pictures_(&pictures), fingerprint_(Fingerprint(pictures)), seed_(seed), weighted_(true),
      today_(today), days_(std::move(days)) {
    Deal();
}

std::uint64_t ShuffleOrder::DaysMark() const {
    // 0 stands for no dates, either because the days do not cover the list or because every one is
    // unknown. A real hash of 0 becomes 1, so 0 stays free for that meaning.
    if (days_.size() != pictures_->size() ||
        std::ranges::all_of(days_, [](std::int32_t day) { return day == kUnknownDay; }))
        return 0;
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::int32_t day : days_) {
        // The bytes are laid out low byte first, so the mark does not depend on the machine's byte
        // order.
        const char bytes[] = {char(day), char(day >> 8), char(day >> 16), char(day >> 24)};
        hash = Fnv1a(hash, std::string_view(bytes, sizeof bytes));
    }
    return hash == 0 ? 1 : hash;
}

void ShuffleOrder::Deal() {
    if (weighted_) {
        // The round's today and date mark are recorded here. Arrange reads only these recorded
        // values, which lets Restore deal the same round again.
        roundToday_ = today_;
        roundDays_ = DaysMark();
    }
    Arrange();
}

void ShuffleOrder::Arrange() {
    const int count = int(pictures_->size());
    if (weighted_) {
        std::vector<RoundEntry> entries(pictures_->size());
        std::unordered_map<std::string_view, std::uint32_t> folders;
        // Dealt without dates when the round recorded none, or they have changed since.
        const bool dated = roundDays_ != 0 && roundDays_ == DaysMark();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Each distinct folder gets a number in order of first appearance: a/1, b/2, a/3 give
            // 0, 1, 0.
            entries[i].folder =
                folders.try_emplace(EntryFolder((*pictures_)[i]), std::uint32_t(folders.size()))
                    .first->second;
            if (dated) entries[i].day = days_[i];
        }
        order_ = DealWeightedRound(entries, roundToday_, seed_);
    } else {
        order_.resize(std::size_t(count));
        std::iota(order_.begin(), order_.end(), 0);
        // The generator gets a copy, so seed_ stays as it was recorded for State.
        std::uint32_t seed = seed_;
        const Generator draw(seed);
        for (int i = count - 1; i > 0; --i)
            std::swap(order_[std::size_t(i)], order_[std::size_t(draw(i + 1))]);
    }
    // Equal texts that met are moved apart, the round's first one from the
    // entry before the round included. Places before `i` are final, so one
    // pass leaves none side by side unless the rest are all alike.
    for (int i = 0; i < count; ++i) {
        const int previous = i == 0 ? before_ : order_[std::size_t(i - 1)];
        // With texts [x, x, y] and no entry before: at i = 1 the previous is x, the next other
        // text is y at 2, and the swap gives [x, y, x].
        if (previous < 0 || !Same(order_[std::size_t(i)], previous)) continue;
        int other = i + 1;
        while (other < count && Same(order_[std::size_t(other)], previous))
            ++other;
        // Only equal texts remain from here on, so nothing further can be moved apart.
        if (other == count) break;
        std::swap(order_[std::size_t(i)], order_[std::size_t(other)]);
    }
}

int ShuffleOrder::Next(std::string_view current, std::uint32_t nextSeed) {
    const int count = int(pictures_->size());
    // An empty list yields 0.
    if (count == 0) return 0;
    if (int(order_.size()) != count) {
        // Another list than the one dealt: a new round of it.
        fingerprint_ = Fingerprint(*pictures_);
        position_ = 0;
        before_ = last_ = -1;
        Deal();
    }
    // At most 2 * count + 1 takes, which spans at least two rounds. An entry whose text equals the
    // one on screen is skipped. With the one-picture list ["a"] and "a" on screen, every take is
    // skipped and order_[0] is returned.
    for (int taken = 0; taken <= 2 * count; ++taken) {
        if (position_ >= count) {
            // The next round is kept from starting with the picture on screen.
            before_ = -1;
            // before_ becomes the first index whose text equals the picture on screen, or -1 when
            // none does.
            for (int i = 0; i < count && before_ < 0; ++i)
                if ((*pictures_)[std::size_t(i)] == current) before_ = i;
            seed_ = nextSeed;
            position_ = 0;
            Deal();
        }
        const int index = order_[std::size_t(position_++)];
        // The same text as on screen is the same picture: shown in effect.
        if ((*pictures_)[std::size_t(index)] == current) continue;
        return last_ = index;
    }
    return last_ = order_[0];
}

bool ShuffleOrder::BringForward(const std::vector<std::string>& avoid) {
    if (order_.size() != pictures_->size()) return false; // Next deals the list afresh
    // The first entry from position_ on whose text is not in `avoid` is rotated to position_, and
    // the rest keep their order: [3, 1, 4], with 3's text avoided, becomes [1, 3, 4].
    for (std::size_t i = std::size_t(position_); i < order_.size(); ++i) {
        if (std::ranges::find(avoid, (*pictures_)[std::size_t(order_[i])]) != avoid.end()) continue;
        std::rotate(order_.begin() + position_, order_.begin() + std::ptrdiff_t(i),
                    order_.begin() + std::ptrdiff_t(i) + 1);
        return true;
    }
    return false;
}

void ShuffleOrder::Remove(const ListEdit& edit) {
    fingerprint_ = Fingerprint(*pictures_);
    if (days_.size() == edit.newIndexOf.size()) {
        // Days follow their entries to their new places. Entries new to the list start unknown,
        // and dropped entries lose theirs.
        std::vector<std::int32_t> days(pictures_->size(), kUnknownDay);
        for (std::size_t i = 0; i < days_.size(); ++i)
            if (edit.newIndexOf[i] >= 0) days[std::size_t(edit.newIndexOf[i])] = days_[i];
        days_ = std::move(days);
        // A round dealt by dates keeps a place a later run with these dates takes up.
        if (roundDays_ != 0) roundDays_ = DaysMark();
    }
    if (order_.size() != edit.newIndexOf.size()) {
        // Dealt for another list than the edit's: a new round of this one.
        position_ = 0;
        before_ = last_ = -1;
        Deal();
        return;
    }
    const auto renumber = [&edit](int index) {
        return index < 0 ? -1 : edit.newIndexOf[std::size_t(index)];
    };
    std::size_t kept = 0;
    int position = position_;
    // Removed indices are dropped. Each one dropped before position_ moves the position back, so
    // the same picture still comes next: [5, 2, 7] at position 2, with 2 removed, becomes [5, 7]
    // at position 1, which is still 7.
    for (std::size_t at = 0; at < order_.size(); ++at) {
        const int index = renumber(order_[at]);
        if (index >= 0)
            order_[kept++] = index;
        else if (int(at) < position_)
            --position;
    }
    order_.resize(kept);
    position_ = position;
    // before_ and last_ become -1 when their entry was removed.
    before_ = renumber(before_);
    last_ = renumber(last_);
}

void ShuffleOrder::Add(const ListEdit& edit, std::uint32_t seed) {
    fingerprint_ = Fingerprint(*pictures_);
    if (order_.size() + edit.added.size() != pictures_->size()) return; // Next deals afresh
    const Generator draw(seed);
    for (const int index : edit.added) {
        const int left = int(order_.size()) - position_;
        // Each added index lands at a drawn offset from position_ among the entries not yet handed
        // out, so it comes later in this round.
        order_.insert(order_.begin() + position_ + draw(left + 1), index);
    }
}

std::vector<int> ShuffleOrder::Upcoming(int count) const {
    if (order_.size() != pictures_->size()) return {}; // Next deals the list afresh
    // Up to `count` indices of what remains of the round; fewer near its end, and none for a
    // negative count.
    const std::size_t end = std::min(order_.size(), std::size_t(position_ + std::max(0, count)));
    return {order_.begin() + position_, order_.begin() + std::ptrdiff_t(end)};
}

bool ShuffleOrder::Take(int index) {
    if (order_.size() != pictures_->size()) return false;
    const auto at = std::find(order_.begin() + position_, order_.end(), index);
    if (at == order_.end()) return false;
    // The index is rotated to position_ and consumed, so it does not come again this round; false
    // when it was already handed out.
    std::rotate(order_.begin() + position_, at, at + 1);
    ++position_;
    return true;
}

std::string ShuffleOrder::State() const {
    // The order itself is not written: Restore deals it again from the seed, before_ and the
    // round's dates.
    std::string state = std::string(weighted_ ? kWeightedStateHeader : kStateHeader) + "\nlist " +
                        std::to_string(pictures_->size()) + " " + Hex(fingerprint_, 16) +
                        "\nseed " + std::to_string(seed_) + "\nbefore " + std::to_string(before_) +
                        "\nposition " + std::to_string(position_) + "\n";
    if (weighted_)
        state += "today " + std::to_string(roundToday_) + "\ndates " + Hex(roundDays_, 16) + "\n";
    return state;
}

bool ShuffleOrder::Restore(std::string_view state) {
    const std::string_view header = weighted_ ? kWeightedStateHeader : kStateHeader;
    // The header must be followed by a newline, so a longer header does not match.
    if (!state.starts_with(header) || state.size() == header.size() || state[header.size()] != '\n')
        return false;
    std::string_view rest = state.substr(header.size() + 1);
    std::size_t count = 0;
    std::uint64_t fingerprint = 0, days = 0;
    std::uint32_t seed = 0;
    int before = 0, position = 0;
    std::int32_t today = 0;
    // "list N FINGERPRINT": the count, then the fingerprint in hexadecimal.
    const std::size_t end = rest.find('\n');
    std::string_view list = rest.substr(0, end);
    // The fingerprint follows the last space, and the "list N" part before it goes through
    // TakeLine on its own.
    const std::size_t space = list.rfind(' ');
    if (space == std::string_view::npos) return false;
    std::string_view countLine = list.substr(0, space), fingerprintText = list.substr(space + 1);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto [at, error] = std::from_chars(
        fingerprintText.data(), fingerprintText.data() + fingerprintText.size(), fingerprint, 16);
    const bool valid =
        error == std::errc() && at == fingerprintText.data() + fingerprintText.size() &&
        TakeLine(countLine, "list", count) && TakeLine(rest, "seed", seed) &&
        TakeLine(rest, "before", before) && TakeLine(rest, "position", position) &&
        (!weighted_ || (TakeLine(rest, "today", today) && TakeLine(rest, "dates", days, 16))) &&
        rest.empty();
    const int size = int(pictures_->size());
    // position may equal the list size: that round is used up, and the next Next deals a new one.
    if (!valid || count != pictures_->size() || fingerprint != fingerprint_ || before < -1 ||
        before >= size || position < 0 || position > size)
        return false;
    // A round dealt by other dates than those known now cannot be dealt again.
    if (days != 0 && days != DaysMark()) return false;
    // Members are set only after every check passes, so a rejected state leaves the order as
    // dealt.
    seed_ = seed;
    before_ = before;
    roundToday_ = today;
    roundDays_ = days;
    Arrange();
    position_ = position;
    // last_ is the index handed out last, or at the start of a round the entry before it.
    last_ = position > 0 ? order_[std::size_t(position - 1)] : before;
    return true;
}

std::uint64_t TextHash(std::string_view text) {
    return Fnv1a(0xcbf29ce484222325u, text);
}

std::string ShuffleStateFile(const std::string& settingsName, const std::string& settingsPath) {
    const std::string folder = StateFolder();
    if (folder.empty() || settingsName.empty()) return {};
    // The name joins the folder, the settings name and the low 32 bits of the settings path's hash
    // as 8 hex digits. It is empty when there is no state folder or no settings name.
    return folder + settingsName + "-" + Hex(TextHash(settingsPath), 8) + ".shuffle";
}

} // namespace orvel
