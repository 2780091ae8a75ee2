#pragma once
// The values of a caption's metadata tokens for one picture, read from its
// file in one pass (off the main thread where the show can) and turned into
// text when the caption is composed.

#include <locale>
#include <optional>
#include <string>

#include "imaging/date_taken.h"
#include "show/caption_tokens.h"

namespace orvel {

struct CaptionFacts {
    std::optional<DateTaken> date;
    std::string place; // as PlaceName gives it
    std::string description;
};

// The facts of the picture file `entry`: a file read and a place lookup. Any thread.
CaptionFacts ReadCaptionFacts(const std::string& entry);

// The text of the token `fact`: dates in `locale`'s short form, %ago%
// counted to `today`.
std::string CaptionFactText(const CaptionFacts& facts, PictureFact fact, const DateTaken& today,
                            const std::locale& locale);

} // namespace orvel
