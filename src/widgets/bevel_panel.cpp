/*
 * Draws the dialog's title panel: a background fill, a lowered outer and a raised inner bevel
 * ring, then the caption centred within them.
 */
#include "widgets/bevel_panel.h"

#include <FL/fl_draw.H>

#include "widgets/form_style.h"

namespace orvel {
namespace {

// One bevel ring: `light` on the top and left edges, `dark` on the others.
void Bevel(int x, int y, int w, int h, Fl_Color light, Fl_Color dark) {
    fl_color(light);
    fl_xyline(x, y, x + w - 1);
    fl_yxline(x, y, y + h - 1);
    fl_color(dark);
    // The dark edges are drawn last, so they own the bottom-left and top-right corner pixels.
    fl_xyline(x, y + h - 1, x + w - 1);
    fl_yxline(x + w - 1, y, y + h - 1);
}

} // namespace

BevelPanel::BevelPanel(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {
    box(FL_NO_BOX);
    labelfont(kTitleFont);
    labelsize(20);
    labelcolor(FL_BLACK);
}

void BevelPanel::Caption(const std::string& text) {
    FCaption = text;
    // Redraw so the new caption shows on the next paint.
    redraw();
}

void BevelPanel::draw() {
    Fl_Color shadow = FormColor(0x808080);
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    Bevel(x(), y(), w(), h(), shadow, FL_WHITE);                 // lowered outer
    // Inset by one pixel on each side so the inner ring sits just inside the outer one.
    Bevel(x() + 1, y() + 1, w() - 2, h() - 2, FL_WHITE, shadow); // raised inner
    fl_font(labelfont(), labelsize());
    fl_color(labelcolor());
    // The text box skips both rings on every side, and clipping keeps a long caption within it.
    fl_draw(FCaption.c_str(), x() + 2, y() + 2, w() - 4, h() - 4, FL_ALIGN_CENTER | FL_ALIGN_CLIP,
            nullptr, 0);
}

} // namespace orvel
