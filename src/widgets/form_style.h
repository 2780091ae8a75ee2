#pragma once

#include <FL/Enumerations.H>

namespace orvel {

// Fonts and colours of the settings dialog. The faces are asked for by name;
// fontconfig supplies its nearest match where a machine lacks one.
inline constexpr Fl_Font kFormFont = FL_FREE_FONT;
inline constexpr Fl_Font kFormBoldFont = FL_FREE_FONT + 1;
inline constexpr Fl_Font kTitleFont = FL_FREE_FONT + 2;
inline constexpr Fl_Fontsize kFormFontSize = 11;

void RegisterFormFonts();

// 0x00BBGGRR, as the settings file stores colours, to an FLTK colour.
Fl_Color FormColor(int bgr);

// The grey frame of the dialog's flat controls.
inline constexpr int kFlatBorderBgr = 9408399;

} // namespace orvel
