/*
 * Reads a picture's date, position and description in one file read, turns the position into a
 * place name, and later renders each metadata token from those stored facts without reading the
 * file again.
 */
#include "show/caption_facts.h"

#include "imaging/picture_facts.h"
#include "show/place_names.h"
#include "show/time_ago.h"

namespace orvel {

CaptionFacts ReadCaptionFacts(const std::string& entry) {
    PictureFacts read = readPictureFacts(entry);
    CaptionFacts facts{read.date, {}, std::move(read.description)};
    if (read.position) facts.place = PlaceName(*read.position);
    return facts;
}

std::string CaptionFactText(const CaptionFacts& facts, PictureFact fact, const DateTaken& today,
                            const std::locale& locale) {
    // Without a date, both date tokens give empty text. Place and description are returned as
    // stored, which may be empty.
    switch (fact) {
    case PictureFact::Date:
        return facts.date ? formatDate(*facts.date, locale) : std::string();
    case PictureFact::Ago:
        return facts.date ? TimeAgo(*facts.date, today) : std::string();
    case PictureFact::Place:
        return facts.place;
    case PictureFact::Description:
        return facts.description;
    }
    return {};
}

} // namespace orvel
