#pragma once
// Tokens in a caption's additional text, expanded for each picture:
//   %date%        the date the picture was taken (EXIF, else the file's
//                 time), in the locale's short form
//   %ago%         how long ago it was taken: "today", "yesterday",
//                 "3 days ago", "1 week ago", "5 months ago", "6 years ago"
//   %place%       the town nearest its GPS position, and the country:
//                 "Lisbon, Portugal", or "near Sintra, Portugal" some way off
//   %description% its own caption, from its EXIF, IPTC or XMP tags
//   %folder%      the name of the folder the picture is in
//   %name%        the picture's file name without its extension
//   %%            a percent sign
// Anything else between percent signs stays as written.
//
// %ago%, %place% and %description% may have no value. Such a token also
// takes away the separators (spaces and , ; : | / - · • – —) written between
// it and the text before it; where nothing but separators comes before it,
// it takes those written after it instead. So "%place% · %ago%" without a
// place gives "6 years ago", and "%ago%, %place%." gives "6 years ago.".
// Other text is never taken, and the other tokens leave their text as is.

#include <functional>
#include <string>
#include <string_view>

namespace orvel {

// The tokens whose values come from the picture file's metadata.
enum class PictureFact { Date, Ago, Place, Description };

// True when `text` holds a token whose value costs a read of the picture.
bool CaptionWantsFacts(std::string_view text);
// True when `text` holds the %date% token.
bool CaptionWantsDate(std::string_view text);

// `text` with its tokens expanded for the picture `file`; `fact` gives a
// metadata token's text and is called only for the tokens the text holds.
std::string ExpandCaptionTokens(std::string_view text, std::string_view file,
                                const std::function<std::string(PictureFact)>& fact);
// The same where only %date% has a value, given by `date`.
std::string ExpandCaptionTokens(std::string_view text, std::string_view file,
                                const std::function<std::string()>& date);

} // namespace orvel
