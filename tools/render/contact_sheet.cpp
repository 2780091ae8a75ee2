/*
 * Lays out a grid of labelled cells and fills it one frame at a time. ContactSheetSize works out
 * the sheet's size from the frame count, column count and cell width, and the constructor
 * allocates a bitmap of that size in the sheet colour. Place then computes cell i's corner from
 * the same layout, paints the label strip with i in a built-in dot font, and averages the frame
 * into the cell beneath it. The cell height follows the frame's aspect, so one call to CellHeight
 * serves both sizing and placement.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "base/mul_div.h"
#include "gfx/raster.h"
#include "gfx/smooth_scale.h"

namespace orvel::render {
namespace {

constexpr int kGap = 4;   // between cells and around the sheet
constexpr int kScale = 2; // pixels per font dot
// Five dot rows of kScale pixels, plus 3 pixels above and below the digits: 5*2+6 = 16.
constexpr int kLabelHeight = 5 * kScale + 6;
constexpr TColor kSheet = rgb(32, 32, 36), kLabel = rgb(64, 64, 72), kInk = rgb(240, 240, 240);

// Digits of three by five dots, one row of three bits per line, top first.
constexpr unsigned char kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// number must not be negative, since a minus sign has no entry in kDigits. Bit 4 is the left
// column and bit 1 the right; each digit advances four dots, leaving one dot of space.
void DrawNumber(Bitmap& sheet, int x, int y, int number) {
    for (char c : std::to_string(number)) {
        const unsigned char* rows = kDigits[c - '0'];
        for (int r = 0; r < 5; ++r)
            for (int b = 0; b < 3; ++b)
                if (rows[r] & (4 >> b))
                    fillRect(sheet, Bounds(x + b * kScale, y + r * kScale, kScale, kScale), kInk);
        x += 4 * kScale;
    }
}

} // namespace

namespace {

int CellHeight(int cellWidth, int frameWidth, int frameHeight) {
    // Cell width scaled by the frame's aspect: a 160-wide cell for 1920x1080 frames is
    // 160*1080/1920 = 90 high. The floor of 1 on frameWidth avoids dividing by zero.
    return std::max(1, MulDiv(cellWidth, frameHeight, std::max(1, frameWidth)));
}

} // namespace

std::pair<long long, long long> ContactSheetSize(int count, int columns, int cellWidth,
                                                 int frameWidth, int frameHeight) {
    // Rows rounded up: 50 frames in 16 columns need 4 rows.
    const long long rows = (count + columns - 1) / columns;
    const long long pitchY = kLabelHeight + CellHeight(cellWidth, frameWidth, frameHeight) + kGap;
    // Returned as long long so a caller can refuse an oversized sheet before anything is
    // allocated: 16 columns of 160 give 4 + 16*164 = 2628 pixels wide.
    return {kGap + (long long)columns * (cellWidth + kGap), kGap + rows * pitchY};
}

ContactSheet::ContactSheet(int count, int columns, int cellWidth, int frameWidth, int frameHeight)
    : columns_(columns), cellWidth_(cellWidth),
      cellHeight_(CellHeight(cellWidth, frameWidth, frameHeight)) {
    const auto [width, height] =
        ContactSheetSize(count, columns, cellWidth, frameWidth, frameHeight);
    sheet_ = Bitmap(int(width), int(height), kSheet);
}

void ContactSheet::Place(int i, const Bitmap& frame) {
    const int x = kGap + (i % columns_) * (cellWidth_ + kGap),
              y = kGap + (i / columns_) * (kLabelHeight + cellHeight_ + kGap);
    fillRect(sheet_, Bounds(x, y, cellWidth_, kLabelHeight), kLabel);
    DrawNumber(sheet_, x + 3, y + 3, i);
    // The cell is a window of the sheet's rows: the frame is averaged straight
    // into it.
    const int top = y + kLabelHeight;
    assert(top + cellHeight_ <= sheet_.height() && x + cellWidth_ <= sheet_.width());
    // The destination starts at the cell's first pixel but keeps the sheet's stride, so each
    // scaled row lands inside the cell.
    smoothScale(PixelRows{frame.row(0), frame.width(), frame.height(), frame.stride()},
                MutablePixelRows{sheet_.row(top) + std::ptrdiff_t(x) * Bitmap::kBytesPerPixel,
                                 cellWidth_, cellHeight_, sheet_.stride()});
}

} // namespace orvel::render
