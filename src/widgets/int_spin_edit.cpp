/*
 * A whole-number edit built from a text field and two repeat buttons inside a flat group. Each
 * change of the number goes through Value(int), which clamps with the SpinRange and writes the
 * digits back into the field. The arrow buttons and the Up and Down keys read Value(), which
 * parses the field and falls back to the range minimum, then add or subtract one. Leaving the
 * field calls CheckText to rewrite the typed text within range. The group paints its own field,
 * frame and divider, then its children.
 */
#include "widgets/int_spin_edit.h"

#include <FL/Fl.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/fl_draw.H>

#include <string>

#include "widgets/form_style.h"

namespace orvel {
namespace {

// Width of the arrow column; the text field gets the rest, less one pixel of frame on each side.
constexpr int kArrowWidth = 15;

// The text part: leaving it pulls the text into range, and the arrow keys
// step the value the way the arrow buttons do.
class SpinText : public Fl_Int_Input {
  public:
    SpinText(int x, int y, int w, int h, IntSpinEdit& owner)
        : Fl_Int_Input(x, y, w, h), FOwner(owner) {}

    int handle(int event) override {
        if (event == FL_UNFOCUS) {
            // The base class handles the focus loss first, then the owner rewrites the text in
            // range.
            int handled = Fl_Int_Input::handle(event);
            FOwner.CheckText();
            return handled;
        }
        if (event == FL_KEYBOARD) {
            int key = Fl::event_key();
            if (key == FL_Up || key == FL_Down) {
                // Value() parses and clamps, so stepping stays in range: with range 1..10 and text
                // "10", Up gives 11, which is clamped to 10; with text "abc", Up gives Min + 1.
                FOwner.Value(FOwner.Value() + (key == FL_Up ? 1 : -1));
                return 1;
            }
            // A number field swallows every key it cannot insert; Enter and Escape
            // belong to the dialog's buttons.
            if (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape) return 0;
        }
        return Fl_Int_Input::handle(event);
    }

  private:
    IntSpinEdit& FOwner;
};

} // namespace

IntSpinEdit::IntSpinEdit(int x, int y, int w, int h, SpinRange range)
    : Fl_Group(x, y, w, h), FRange(range) {
    box(FL_NO_BOX);
    // Inset by one pixel so the frame painted in draw() stays visible around the field.
    FEdit = new SpinText(x + 1, y + 1, w - kArrowWidth - 2, h - 2, *this);
    FEdit->box(FL_FLAT_BOX);
    FEdit->textfont(kFormFont);
    FEdit->textsize(kFormFontSize);
    // The up arrow takes the lower half: with h = 21 the inner height is 19, so up gets 9 pixels
    // and down gets the other 10.
    int upHeight = (h - 2) / 2;
    FUp = new Fl_Repeat_Button(x + w - kArrowWidth - 1, y + 1, kArrowWidth, upHeight, "@-18>");
    FDown = new Fl_Repeat_Button(x + w - kArrowWidth - 1, y + 1 + upHeight, kArrowWidth,
                                 h - 2 - upHeight, "@-12>");
    for (Fl_Repeat_Button* arrow : {FUp, FDown}) {
        arrow->box(FL_FLAT_BOX);
        arrow->down_box(FL_FLAT_BOX);
        arrow->labelsize(7);
        // Keeps the arrows out of keyboard focus, so Tab lands on the field, where the arrow keys
        // do the stepping.
        arrow->clear_visible_focus();
    }
    // The group is passed as user data; a repeat button fires again while held, and each firing
    // steps by one.
    FUp->callback([](Fl_Widget*, void* self) { static_cast<IntSpinEdit*>(self)->Step(1); }, this);
    FDown->callback([](Fl_Widget*, void* self) { static_cast<IntSpinEdit*>(self)->Step(-1); },
                    this);
    end();
    // Starts at the minimum, so the field never begins empty.
    Value(range.Min);
}

int IntSpinEdit::Value() const {
    return FRange.Parse(FEdit->value());
}

void IntSpinEdit::Value(int value) {
    FEdit->value(std::to_string(FRange.Clamp(value)).c_str());
}

void IntSpinEdit::CheckText() {
    // Parsing, then writing back, normalises the text: " +7 " becomes "7", and "abc" becomes the
    // minimum.
    Value(Value());
}

void IntSpinEdit::Step(int delta) {
    Value(Value() + delta);
}

void IntSpinEdit::draw() {
    // The field and frame are repainted only on damage beyond FL_DAMAGE_CHILD; otherwise just the
    // children redraw.
    if (damage() & ~FL_DAMAGE_CHILD) {
        fl_color(active_r() ? FL_WHITE : color());
        fl_rectf(x(), y(), w(), h());
        fl_color(FormColor(kFlatBorderBgr));
        fl_rect(x(), y(), w(), h());
        // The divider between the text and the arrow column.
        fl_yxline(FUp->x() - 1, y(), y() + h() - 1);
    }
    draw_children();
}

} // namespace orvel
