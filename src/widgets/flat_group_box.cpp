/*
 * Draws a flat group frame whose caption sits in a gap in the top edge, repainting the frame only
 * when the group itself is damaged, and always drawing the children.
 */
#include "widgets/flat_group_box.h"

#include <FL/fl_draw.H>

#include "widgets/form_style.h"

namespace orvel {

FlatGroupBox::FlatGroupBox(int x, int y, int w, int h, const char* caption)
    : Fl_Group(x, y, w, h, caption) {
    box(FL_NO_BOX);
    labelfont(kFormFont);
    labelsize(kFormFontSize);
    align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
}

void FlatGroupBox::draw() {
    // Damage from children alone skips this fill, so a child's redraw does not repaint the whole
    // frame.
    if (damage() & ~FL_DAMAGE_CHILD) {
        fl_color(parent() ? parent()->color() : color());
        fl_rectf(x(), y(), w(), h());
        fl_font(labelfont(), labelsize());
        const char* caption = label();
        bool captioned = caption && *caption;
        // The frame's top edge runs through the middle of the caption line.
        int top = captioned ? y() + fl_height() / 2 : y();
        fl_color(FormColor(kFlatBorderBgr));
        // Subtracting the caption offset keeps the bottom edge at the group's bottom.
        fl_rect(x(), top, w(), h() - (top - y()));
        if (captioned) {
            int textWidth = static_cast<int>(fl_width(caption));
            fl_color(parent() ? parent()->color() : color());
            // Clears a gap in the top edge two pixels wider than the caption on each side, then
            // draws the text at x() + 8.
            fl_rectf(x() + 6, y(), textWidth + 4, fl_height());
            fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
            fl_draw(caption, x() + 8, y() + fl_height() - fl_descent());
        }
    }
    draw_children();
}

} // namespace orvel
