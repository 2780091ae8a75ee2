/*
 * Draws a flat check box or radio button on its parent's background: a white mark in a grey frame,
 * a tick or a dot when set, then the caption and, when focused, a focus box around it.
 */
#include "widgets/flat_check.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "widgets/form_style.h"

namespace orvel {
namespace {
// Side of the square or circle mark, in pixels.
constexpr int kMarkSize = 13;
}

FlatCheck::FlatCheck(int x, int y, int w, int h, const char* caption, uchar kind)
    : Fl_Button(x, y, w, h, caption) {
    type(kind);
    box(FL_NO_BOX);
    down_box(FL_NO_BOX);
    labelfont(kFormFont);
    labelsize(kFormFontSize);
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
}

void FlatCheck::draw() {
    // Filling with the parent's colour makes the control blend into the group that holds it.
    fl_color(parent() ? parent()->color() : color());
    fl_rectf(x(), y(), w(), h());
    int markX = x();
    // The mark is centred vertically: with h() 21, markY is y() + (21 - 13) / 2 = y() + 4.
    int markY = y() + (h() - kMarkSize) / 2;
    Fl_Color ink = active_r() ? FL_BLACK : fl_inactive(FL_BLACK);
    // A disabled control keeps its own colour as the face instead of white.
    Fl_Color face = active_r() ? FL_WHITE : color();
    if (type() == FL_RADIO_BUTTON) {
        fl_color(face);
        fl_pie(markX, markY, kMarkSize, kMarkSize, 0, 360);
        fl_color(FormColor(kFlatBorderBgr));
        fl_arc(markX, markY, kMarkSize, kMarkSize, 0, 360);
        if (value()) {
            fl_color(ink);
            // Inset by four pixels, this leaves a 5-pixel dot inside the 13-pixel circle.
            fl_pie(markX + 4, markY + 4, kMarkSize - 8, kMarkSize - 8, 0, 360);
        }
    } else {
        fl_color(face);
        fl_rectf(markX, markY, kMarkSize, kMarkSize);
        fl_color(FormColor(kFlatBorderBgr));
        fl_rect(markX, markY, kMarkSize, kMarkSize);
        if (value()) {
            // A tick of three-pixel strokes, like the classic check mark.
            fl_color(ink);
            for (int i = 0; i < 3; ++i) {
                // The two strokes meet at (markX+5, markY+7+i); repeating them one pixel lower
                // three times gives the tick its thickness.
                fl_line(markX + 3, markY + 5 + i, markX + 5, markY + 7 + i);
                fl_line(markX + 5, markY + 7 + i, markX + 9, markY + 3 + i);
            }
        }
    }
    // The caption begins four pixels after the mark; the label and the focus box both take the
    // rest of the width.
    int textX = markX + kMarkSize + 4;
    draw_label(textX, y(), w() - (textX - x()), h());
    if (Fl::focus() == this) draw_focus(FL_NO_BOX, textX - 2, y(), w() - (textX - x()) + 2, h());
}

} // namespace orvel
