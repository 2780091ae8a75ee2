#pragma once

#include <FL/Fl_Button.H>

namespace orvel {

// A flat check box, or a flat radio button when its type is FL_RADIO_BUTTON:
// a white mark with the grey frame, then the caption. Radio buttons exclude
// each other within their parent group.
class FlatCheck : public Fl_Button {
  public:
    FlatCheck(int x, int y, int w, int h, const char* caption, uchar kind = FL_TOGGLE_BUTTON);

  protected:
    void draw() override;
};

} // namespace orvel
