#pragma once
// Tokens in a caption's additional text, expanded for each picture:
//   %date%    the date the picture was taken (EXIF, else the file's time),
//             in the locale's short form
//   %folder%  the name of the folder the picture is in
//   %name%    the picture's file name without its extension
//   %%        a percent sign
// Anything else between percent signs stays as written.

#include <functional>
#include <string>
#include <string_view>

namespace orvel {

// True when `text` holds the %date% token, whose value costs a file read.
bool CaptionWantsDate(std::string_view text);

// `text` with its tokens expanded for the picture `file`; `date` gives the
// date's text and is called only when the text holds %date%.
std::string ExpandCaptionTokens(std::string_view text, std::string_view file,
                                const std::function<std::string()>& date);

} // namespace orvel
