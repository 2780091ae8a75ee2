#pragma once
// Byte kernel of the cross-fade: every colour byte of the frame becomes
// c * (100 - p) div 100 + n * p div 100, c being the same byte of the
// background (the snapshot) and n that of the incoming picture. The two
// quotients are truncated separately, so a half-way frame of two white
// pictures is 254, not 255.

#include <cstddef>
#include <cstdint>

#include "base/processor_unit.h"

namespace orvel {

// Units the fast path can be held to, narrowest first; each is tested
// against the formula on a processor that has it.
inline constexpr ProcessorUnits kBlendUnits{ProcessorUnit::Scalar, ProcessorUnit::Sse2,
                                            ProcessorUnit::Avx2, ProcessorUnit::Avx512};

// The formula as written, one byte at a time; the reference the fast path is
// tested against. out may be background itself.
void BlendBytesDirect(std::uint8_t* out, const std::uint8_t* background,
                      const std::uint8_t* picture, std::size_t count, int p);

// The same bytes in one pass, computed with one 16-bit high multiply per
// quotient: for k in 0..100 and c in 0..255, c * k div 100 equals
// (c * ceil(k * 65536 / 100)) >> 16. out may be background itself. A unit
// wider than the processor has is narrowed to what it has.
void BlendBytes(std::uint8_t* out, const std::uint8_t* background, const std::uint8_t* picture,
                std::size_t count, int p, ProcessorUnit unit = kBlendUnits.Widest());

} // namespace orvel
