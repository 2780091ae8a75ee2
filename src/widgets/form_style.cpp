#include "widgets/form_style.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

#include <string>

namespace orvel {
namespace {

// The family fontconfig serves for a face list, first face preferred. The
// dialog's own face is rare outside its home system, and fontconfig's plain
// fallback for it is a wide face that overruns the fixed layout; naming a
// face of similar widths after it lets the metric aliases step in.
std::string NearestFamily(const char* faces) {
    std::string family = faces;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(faces));
    if (!pattern) return family;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

} // namespace

void RegisterFormFonts() {
    // FLTK keeps the name's pointer, so the names live as long as the process.
    static const std::string kForm = NearestFamily("MS Sans Serif,Arial");
    static const std::string kTitle = NearestFamily("Courier New");
    static const std::string kFormRegular = " " + kForm;
    static const std::string kFormBold = "B" + kForm;
    static const std::string kTitleBold = "B" + kTitle;
    // A leading blank asks for the regular face, "B" for the bold one.
    Fl::set_font(kFormFont, kFormRegular.c_str());
    Fl::set_font(kFormBoldFont, kFormBold.c_str());
    Fl::set_font(kTitleFont, kTitleBold.c_str());
}

Fl_Color FormColor(int bgr) {
    return fl_rgb_color(static_cast<uchar>(bgr & 0xFF), static_cast<uchar>((bgr >> 8) & 0xFF),
                        static_cast<uchar>((bgr >> 16) & 0xFF));
}

} // namespace orvel
