#pragma once
// Composing a frame from the old picture and the incoming one through a clip
// region: the bitmaps are the same size and in the same place, so a pixel is
// taken from one of them without moving it.

#include <cstddef>
#include <cstdint>

#include "base/processor_unit.h"
#include "gfx/bitmap.h"
#include "gfx/region.h"

namespace orvel {

// Units the choice of bytes through a mask can be held to, narrowest first;
// each is tested against SelectBytesDirect on a processor that has it.
inline constexpr ProcessorUnits kSelectUnits{ProcessorUnit::Scalar, ProcessorUnit::Words,
                                             ProcessorUnit::Avx2};

// out[i] = mask[i] ? picture[i] : background[i], one byte at a time; the
// reference for every unit. Mask bytes are 0x00 or 0xFF. background may be out.
void SelectBytesDirect(std::uint8_t* out, const std::uint8_t* background,
                       const std::uint8_t* picture, const std::uint8_t* mask, std::size_t n);

// The same bytes with a unit, narrowed to what the processor has.
void SelectBytes(std::uint8_t* out, const std::uint8_t* background, const std::uint8_t* picture,
                 const std::uint8_t* mask, std::size_t n,
                 ProcessorUnit unit = kSelectUnits.Widest());

// Every pixel of screen: picture's inside `region`, background's elsewhere.
// The frame is written a row at a time, so each row reaches memory once.
// background may be screen itself, which then keeps its pixels outside.
// Rows of many short spans are chosen through a mask with `unit`.
void ComposeThroughRegion(Bitmap& screen, const Bitmap& background, const Bitmap& picture,
                          const Region& region, ProcessorUnit unit = kSelectUnits.Widest());

} // namespace orvel
