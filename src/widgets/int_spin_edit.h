#pragma once

#include <FL/Fl_Group.H>

#include "widgets/spin_range.h"

class Fl_Int_Input;
class Fl_Repeat_Button;

namespace orvel {

// An integer edit with up and down arrows, drawn flat. Setting a value pulls
// it into the range; so does leaving the edit; reading gives the text as an
// integer in the range, or the range's minimum when the text is no integer.
class IntSpinEdit : public Fl_Group {
  public:
    IntSpinEdit(int x, int y, int w, int h, SpinRange range);

    int Value() const;
    void Value(int value);
    SpinRange Range() const { return FRange; }
    Fl_Int_Input* Edit() const { return FEdit; }

    // Pulls the typed text into the range, as leaving the edit does.
    void CheckText();

  protected:
    void draw() override;

  private:
    void Step(int delta);

    SpinRange FRange;
    Fl_Int_Input* FEdit;
    Fl_Repeat_Button* FUp;
    Fl_Repeat_Button* FDown;
};

} // namespace orvel
