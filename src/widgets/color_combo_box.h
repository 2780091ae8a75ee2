#pragma once

#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Multi_Label.H>
#include <FL/Fl_RGB_Image.H>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "widgets/standard_colors.h"

namespace orvel {

// The background colour drop-down: the sixteen basic colours, each with a
// colour box before its name, then "Custom", which asks for any colour.
// Colours are 0x00BBGGRR values.
class ColorComboBox : public Fl_Choice {
  public:
    static constexpr int kCustomIndex = static_cast<int>(kStandardColors.size());
    static constexpr int kEntries = kCustomIndex + 1;

    // Asks the user for a colour, starting from the given one; nothing when the
    // user cancels.
    using ColorPicker = std::function<std::optional<int32_t>(int32_t current)>;

    ColorComboBox(int x, int y, int w, int h);
    ~ColorComboBox() override;

    // The colour of the entry chosen last.
    int32_t Value() const { return EntryColor(value()); }
    // Selects the first entry of that colour; unchanged when none has it.
    void Value(int32_t color);

    int32_t CustomColor() const { return FCustomColor; }
    void CustomColor(int32_t color);

    // Runs what choosing an entry runs: "Custom" asks for a colour and keeps
    // the previous choice when the user cancels.
    void Choose(int index);

    void Picker(ColorPicker picker) { FPicker = std::move(picker); }

    // Width the box needs to show an entry whole: border, arrow, colour box, text.
    int EntryWidth(int index) const;
    // Widens the box so that every entry shows whole, growing right up to
    // `maxRight`, then left down to `minLeft`.
    void FitEntries(int minLeft, int maxRight);

  private:
    static constexpr int kSwatchWidth = 12;
    static constexpr int kSwatchHeight = 10;
    using SwatchPixels = std::array<unsigned char, kSwatchWidth * kSwatchHeight * 3>;

    int32_t EntryColor(int index) const;
    void PaintSwatch(int index);

    int32_t FCustomColor = 0;
    int FLastChoice = 0;
    ColorPicker FPicker;
    std::array<Fl_Menu_Item, kEntries + 1> FItems{};
    std::array<Fl_Multi_Label, kEntries> FLabels{};
    std::array<SwatchPixels, kEntries> FPixels{};
    std::array<std::unique_ptr<Fl_RGB_Image>, kEntries> FSwatches;
};

} // namespace orvel
