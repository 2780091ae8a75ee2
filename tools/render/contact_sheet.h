#pragma once
// One picture of many frames: a grid of cells, each frame scaled to the cell
// under a strip with its style number.

#include <utility>
#include <vector>

#include "platform/bitmap.h"

namespace orvel::render {

// frames[i] is labelled i. Every frame is scaled to cellWidth pixels wide,
// keeping its aspect; rows hold `columns` cells.
Bitmap ContactSheet(const std::vector<Bitmap>& frames, int columns, int cellWidth);

// Width and height of the sheet of `count` frames of frameWidth x frameHeight.
std::pair<long long, long long> ContactSheetSize(int count, int columns, int cellWidth,
                                                 int frameWidth, int frameHeight);

} // namespace orvel::render
