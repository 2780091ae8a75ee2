/*
 * Draws a text label in the form font, optionally word-wrapped and underlined; when FLink is set
 * it acts as a link, showing the hand cursor on hover and running the callback on a release inside
 * it.
 */
#include "widgets/form_label.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "widgets/form_style.h"

namespace orvel {

FormLabel::FormLabel(int x, int y, int w, int h, const char* text) : Fl_Box(x, y, w, h) {
    box(FL_NO_BOX);
    labelfont(kFormFont);
    labelsize(kFormFontSize);
    if (text) FText = text;
}

void FormLabel::Text(const std::string& text) {
    FText = text;
    redraw();
}

void FormLabel::FitToText() {
    fl_font(labelfont(), labelsize());
    int width = 0;
    int height = 0;
    // A width of 0 makes fl_measure size the text without wrapping.
    fl_measure(FText.c_str(), width, height, 0);
    size(width, height);
}

int FormLabel::handle(int event) {
    if (!FLink) return Fl_Box::handle(event);
    switch (event) {
    case FL_ENTER:
        if (window()) window()->cursor(FL_CURSOR_HAND);
        return 1;
    case FL_LEAVE:
        if (window()) window()->cursor(FL_CURSOR_DEFAULT);
        return 1;
    case FL_PUSH:
        // Claiming the push makes this widget receive the matching release.
        return 1;
    case FL_RELEASE:
        // A release outside the label cancels the click.
        if (Fl::event_inside(this)) do_callback();
        return 1;
    default:
        return Fl_Box::handle(event);
    }
}

void FormLabel::draw() {
    if (FText.empty()) return;
    fl_font(labelfont(), labelsize());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    Fl_Align align = FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
    if (FWordWrap) align |= FL_ALIGN_WRAP;
    fl_draw(FText.c_str(), x(), y(), w(), h(), align, nullptr, 0);
    if (FUnderline) {
        int width = 0;
        int height = 0;
        fl_measure(FText.c_str(), width, height, 0);
        // The underline never runs past the label's width, matching the clipped text.
        if (width > w()) width = w();
        // One pixel below the baseline of the first line.
        int base = y() + fl_height() - fl_descent() + 1;
        fl_line(x(), base, x() + width - 1, base);
    }
}

} // namespace orvel
