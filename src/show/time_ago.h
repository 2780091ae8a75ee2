#pragma once
// The %ago% token: how long ago a picture was taken, in words.

#include <string>

#include "imaging/date_taken.h"

namespace orvel {

// By calendar days from `taken` to `today`: "today" (also for a date still
// to come, as a camera's clock set ahead gives), "yesterday", "N days ago"
// under a week, "N weeks ago" under five weeks, then "N months ago" by
// calendar months under a year, then "N years ago"; "1 week ago" and so on.
std::string TimeAgo(const DateTaken& taken, const DateTaken& today);

} // namespace orvel
