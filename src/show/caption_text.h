#pragma once
// The caption a picture gets on screen, from its entry and the settings
// alone: the additional text (its tokens expanded) before the file name as
// the settings show it.

#include <functional>
#include <string>

#include "settings/saver_setting.h"
#include "show/caption_tokens.h"

namespace orvel {

// The caption of `entry`; empty where none shows (hidden, no position, or in
// the preview). `factText` gives a metadata token's text and is called only
// for the tokens the caption shows.
std::string CaptionTextFor(const std::string& entry, const TSaverSetting& settings, bool preview,
                           const std::function<std::string(PictureFact)>& factText);

// True when the caption under `settings` shows facts read from the picture file.
bool CaptionShowsFacts(const TSaverSetting& settings);

} // namespace orvel
