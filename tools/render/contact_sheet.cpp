#include "contact_sheet.h"

#include <algorithm>
#include <string>

#include "platform/mul_div.h"
#include "platform/raster.h"

namespace orvel::render {
namespace {

constexpr int kGap = 4;   // between cells and around the sheet
constexpr int kScale = 2; // pixels per font dot
constexpr int kLabelHeight = 5 * kScale + 6;
constexpr TColor kSheet = rgb(32, 32, 36), kLabel = rgb(64, 64, 72), kInk = rgb(240, 240, 240);

// Digits of three by five dots, one row of three bits per line, top first.
constexpr unsigned char kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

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
    return std::max(1, MulDiv(cellWidth, frameHeight, std::max(1, frameWidth)));
}

} // namespace

std::pair<long long, long long> ContactSheetSize(int count, int columns, int cellWidth,
                                                 int frameWidth, int frameHeight) {
    const long long rows = (count + columns - 1) / columns;
    const long long pitchY = kLabelHeight + CellHeight(cellWidth, frameWidth, frameHeight) + kGap;
    return {kGap + (long long)columns * (cellWidth + kGap), kGap + rows * pitchY};
}

Bitmap ContactSheet(const std::vector<Bitmap>& frames, int columns, int cellWidth) {
    if (frames.empty()) return {};
    const Bitmap& first = frames.front();
    const int cellHeight = CellHeight(cellWidth, first.width(), first.height());
    const int pitchX = cellWidth + kGap, pitchY = kLabelHeight + cellHeight + kGap;
    const auto [width, height] =
        ContactSheetSize(int(frames.size()), columns, cellWidth, first.width(), first.height());
    Bitmap sheet(int(width), int(height), kSheet);
    for (int i = 0; i < int(frames.size()); ++i) {
        const int x = kGap + (i % columns) * pitchX, y = kGap + (i / columns) * pitchY;
        fillRect(sheet, Bounds(x, y, cellWidth, kLabelHeight), kLabel);
        DrawNumber(sheet, x + 3, y + 3, i);
        stretchCopy(sheet, Bounds(x, y + kLabelHeight, cellWidth, cellHeight), frames[i],
                    frames[i].bounds());
    }
    return sheet;
}

} // namespace orvel::render
