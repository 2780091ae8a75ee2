#pragma once

#include <FL/Fl_Box.H>

#include <string>

namespace orvel {

// A caption on the form. Its text is drawn as it stands: texts from the
// settings file may hold "@" or "&", which must not turn into symbols or
// shortcuts. A link label is underlined, shows the hand cursor and runs its
// callback when clicked.
class FormLabel : public Fl_Box {
  public:
    FormLabel(int x, int y, int w, int h, const char* text = nullptr);

    // Sets the text; a label placed without a size takes the size of its text.
    void Text(const std::string& text);
    const std::string& Text() const { return FText; }
    void FitToText();

    void Underline(bool on) { FUnderline = on; }
    void Link(bool on) { FLink = on; }
    void WordWrap(bool on) { FWordWrap = on; }

    int handle(int event) override;

  protected:
    void draw() override;

  private:
    std::string FText;
    bool FUnderline = false;
    bool FLink = false;
    bool FWordWrap = false;
};

} // namespace orvel
