#pragma once
// The caption a picture gets on screen, from its entry and the settings
// alone: the additional text (its tokens expanded) before the file name as
// the settings show it.

#include <functional>
#include <string>

#include "settings/saver_setting.h"

namespace orvel {

// The caption of `entry`; empty where none shows (hidden, no position, or in
// the preview). `dateText` gives the %date% token's text and is called only
// when the caption shows it.
std::string CaptionTextFor(const std::string& entry, const TSaverSetting& settings, bool preview,
                           const std::function<std::string()>& dateText);

// True when the caption under `settings` shows the date taken.
bool CaptionShowsDate(const TSaverSetting& settings);

} // namespace orvel
