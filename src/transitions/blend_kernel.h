#pragma once
// Byte kernel of the cross-fade: every colour byte c of the frame, which holds
// the snapshot, becomes c * (100 - p) div 100 + n * p div 100, n being the same
// byte of the incoming picture. The two quotients are truncated separately, so
// a half-way frame of two white pictures is 254, not 255.

#include <cstddef>
#include <cstdint>

namespace orvel {

// The formula as written, one byte at a time; the reference the fast path is
// tested against.
void BlendBytesDirect(std::uint8_t* screen, const std::uint8_t* picture, std::size_t count, int p);

// The same bytes, computed with one 16-bit high multiply per quotient: for
// k in 0..100 and c in 0..255, c * k div 100 equals (c * ceil(k * 65536 / 100)) >> 16.
// Uses the widest vector unit the processor has.
void BlendBytes(std::uint8_t* screen, const std::uint8_t* picture, std::size_t count, int p);

} // namespace orvel
