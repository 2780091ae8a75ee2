#pragma once

#include "gfx/graphic.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvel {

// A graphic of rows of interleaved 8-bit samples, red first: three per pixel,
// or four with an alpha sample that is not premultiplied. Alpha that is
// opaque everywhere gives a plain bitmap. The size must be within the
// picture budget.
std::unique_ptr<Graphic> graphicFromRgbRows(const std::uint8_t* rows, std::size_t stride, int width,
                                            int height, bool alpha);

} // namespace orvel
