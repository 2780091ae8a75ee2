#pragma once
// Which picture stands beside a portrait on a landscape screen: the nearest
// portrait among the entries the show brings next, one taken within a few
// hours of the first preferred, so that a pair comes from the same outing.
// The look goes only a bounded way ahead, so that choosing stays cheap; the
// chooser (picture_chooser.h) says which entries come next.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "gfx/rect.h"
#include "imaging/date_taken.h"
#include "show/list_edit.h"

namespace orvel {

// How many of the entries the show brings next are looked over for a partner.
inline constexpr int kPartnerLookAhead = 24;
// The fair shuffle's round is looked over whole once this few entries are
// left in it, so that no portrait is left alone at its end while another remains.
inline constexpr int kRoundEndLook = 2 * kPartnerLookAhead;
// Two pictures taken at most this far apart count as one outing.
inline constexpr long long kOutingSeconds = 3 * 3600;

// What the choice reads of a picture file; the look-ahead worker's readers
// read the files, tests give their own.
struct PartnerReaders {
    // The picture's upright size as its file declares it.
    std::function<std::optional<TSize>(const std::string&)> shape;
    // When it was taken.
    std::function<std::optional<DateTaken>(const std::string&)> date;
    // False for a picture the show must pass over (hidden).
    std::function<bool(const std::string&)> usable;
};

// The place in `upcoming` (nearest first) of the picture to show beside
// `first` on a control of `control`'s size, or -1 to show `first` alone: a
// portrait screen, a first picture that is no portrait, or no portrait among
// the upcoming entries. Entries of the same text as `first` are passed over.
int ChoosePartner(TSize control, const std::string& first, std::span<const std::string> upcoming,
                  const PartnerReaders& read);

// Where the entry at `index` of the list before `edit` stands now; -1 when it
// left the list. What the show holds for a partner follows its entry so.
inline int PartnerPlaceAfter(const ListEdit& edit, int index) {
    return index >= 0 && std::size_t(index) < edit.newIndexOf.size()
               ? edit.newIndexOf[std::size_t(index)]
               : -1;
}

// Seconds between two dates, as the calendar counts them (no zones).
long long SecondsBetween(const DateTaken& a, const DateTaken& b);

} // namespace orvel
