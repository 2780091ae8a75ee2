#pragma once

#include <FL/Fl_Box.H>

#include <string>

namespace orvel {

// A panel with a lowered outer and a raised inner bevel around a centred
// caption, as the title at the top of the dialog.
class BevelPanel : public Fl_Box {
  public:
    BevelPanel(int x, int y, int w, int h);

    void Caption(const std::string& text);
    const std::string& Caption() const { return FCaption; }

  protected:
    void draw() override;

  private:
    std::string FCaption;
};

} // namespace orvel
