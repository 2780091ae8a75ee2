#pragma once
// One picture of many frames: a grid of cells, each frame shrunk to the cell
// under a strip with its style number.

#include <utility>

#include "gfx/bitmap.h"

namespace orvel::render {

// A sheet filled a frame at a time, so that only the frame being drawn and the
// sheet are held. Every frame is scaled to cellWidth pixels wide, keeping its
// aspect, each cell pixel the average of the frame's pixels it covers; rows
// hold `columns` cells.
class ContactSheet {
  public:
    ContactSheet(int count, int columns, int cellWidth, int frameWidth, int frameHeight);

    // Scales frame (of the size given) into cell i and labels it i.
    void Place(int i, const Bitmap& frame);
    const Bitmap& Sheet() const { return sheet_; }

  private:
    int columns_, cellWidth_, cellHeight_;
    Bitmap sheet_;
};

// Width and height of the sheet of `count` frames of frameWidth x frameHeight.
std::pair<long long, long long> ContactSheetSize(int count, int columns, int cellWidth,
                                                 int frameWidth, int frameHeight);

} // namespace orvel::render
