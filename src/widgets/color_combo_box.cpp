#include "widgets/color_combo_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "widgets/form_style.h"

namespace orvel {
namespace {

constexpr int kChooserByteMode = 1; // FLTK's modes: 0-1 floats, bytes, hex, HSV

std::optional<int32_t> AskForColor(int32_t current) {
    uchar r = current & 0xFF;
    uchar g = (current >> 8) & 0xFF;
    uchar b = (current >> 16) & 0xFF;
    // Byte mode: the numbers typed are the 0..255 values the settings file holds.
    if (!fl_color_chooser("Custom", r, g, b, kChooserByteMode)) return std::nullopt;
    return r | (g << 8) | (b << 16);
}

// Names follow their colour box after a small gap.
constexpr const char* kEntryNames[] = {
    " Black", " Maroon", " Green",  " Olive", " Navy",    " Purple", " Teal",  " Gray",  " Silver",
    " Red",   " Lime",   " Yellow", " Blue",  " Fuchsia", " Aqua",   " White", " Custom"};
static_assert(std::size(kEntryNames) == kStandardColors.size() + 1);

} // namespace

ColorComboBox::ColorComboBox(int x, int y, int w, int h)
    : Fl_Choice(x, y, w, h), FPicker(AskForColor) {
    box(FL_BORDER_BOX);
    color(FL_WHITE);
    down_box(FL_BORDER_BOX);
    textfont(kFormFont);
    textsize(kFormFontSize);
    for (int i = 0; i < kEntries; ++i) {
        PaintSwatch(i);
        // Handing the image to the item first makes FLTK able to draw image labels.
        FSwatches[i]->label(&FItems[i]);
        FLabels[i] = {reinterpret_cast<const char*>(FSwatches[i].get()), kEntryNames[i],
                      _FL_IMAGE_LABEL, FL_NORMAL_LABEL};
        FLabels[i].label(&FItems[i]);
    }
    menu(FItems.data());
    value(0);
    // Choosing "Custom" again must ask again, so report unchanged picks too.
    when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
    callback([](Fl_Widget* w, void*) {
        auto* self = static_cast<ColorComboBox*>(w);
        self->Choose(self->value());
    });
}

int ColorComboBox::EntryWidth(int index) const {
    fl_font(textfont(), textsize());
    const int arrow = std::min(20, h() - Fl::box_dh(box()));
    constexpr int kPadding = 6; // FLTK's inset of the text and a little air
    return Fl::box_dw(box()) + arrow + kSwatchWidth + kPadding +
           int(fl_width(kEntryNames[index]) + 0.999);
}

void ColorComboBox::FitEntries(int minLeft, int maxRight) {
    int needed = w();
    for (int i = 0; i < kEntries; ++i)
        needed = std::max(needed, EntryWidth(i));
    const int right = std::min(maxRight, x() + needed);
    const int left = std::max(std::min(x(), minLeft), right - needed);
    resize(left, y(), right - left, h());
}

ColorComboBox::~ColorComboBox() {
    menu(nullptr);
}

int32_t ColorComboBox::EntryColor(int index) const {
    if (index < 0) return kStandardColors[0].Value;
    return index == kCustomIndex ? FCustomColor : kStandardColors[index].Value;
}

void ColorComboBox::Value(int32_t color) {
    for (int i = 0; i < kEntries; ++i) {
        if (EntryColor(i) == color) {
            value(i);
            FLastChoice = i;
            return;
        }
    }
}

void ColorComboBox::CustomColor(int32_t color) {
    FCustomColor = color;
    PaintSwatch(kCustomIndex);
    redraw();
}

void ColorComboBox::Choose(int index) {
    if (index == kCustomIndex) {
        std::optional<int32_t> picked = FPicker ? FPicker(FCustomColor) : std::nullopt;
        if (!picked) {
            value(FLastChoice);
            return;
        }
        CustomColor(*picked);
    }
    value(index);
    FLastChoice = index;
}

void ColorComboBox::PaintSwatch(int index) {
    int32_t color = EntryColor(index);
    SwatchPixels& pixels = FPixels[index];
    for (int row = 0; row < kSwatchHeight; ++row) {
        unsigned char* p = pixels.data() + row * kSwatchWidth * 3;
        bool edgeRow = row == 0 || row == kSwatchHeight - 1;
        for (int col = 0; col < kSwatchWidth; ++col, p += 3) {
            bool edge = edgeRow || col == 0 || col == kSwatchWidth - 1;
            p[0] = edge ? 0 : color & 0xFF;
            p[1] = edge ? 0 : (color >> 8) & 0xFF;
            p[2] = edge ? 0 : (color >> 16) & 0xFF;
        }
    }
    // The image caches what it has drawn; a new one shows the new colour.
    FSwatches[index] =
        std::make_unique<Fl_RGB_Image>(pixels.data(), kSwatchWidth, kSwatchHeight, 3);
    FLabels[index].labela = reinterpret_cast<const char*>(FSwatches[index].get());
}

} // namespace orvel
