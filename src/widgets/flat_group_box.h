#pragma once

#include <FL/Fl_Group.H>

namespace orvel {

// A group box drawn flat: a one-pixel grey frame with the caption set into its
// top edge. Children are placed relative to the box by the form.
class FlatGroupBox : public Fl_Group {
  public:
    FlatGroupBox(int x, int y, int w, int h, const char* caption);

  protected:
    void draw() override;
};

} // namespace orvel
