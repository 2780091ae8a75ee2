#pragma once

// FLTK's Xft font descriptors keep the fontconfig patterns they match and
// never free them, so every process that draws text in the dialog ends with
// fontconfig memory the leak checker reports. Not ours to fix; these lines
// tell the checker to pass over it, in the tests and in the saver they start.
inline constexpr const char* kFontLeakSuppressions = "leak:Fl_Font_Descriptor\n"
                                                     "leak:libXft.so\n"
                                                     "leak:libfontconfig.so\n";
