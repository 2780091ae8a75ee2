#pragma once
// Numbers as picture files store them, most significant byte first
// (big-endian) or last (little-endian), read from bytes the caller has
// checked are there.

#include <cstdint>

namespace orvel {

// The `size` bytes (1 to 4) at `p`.
constexpr std::uint32_t BigEndian(const std::uint8_t* p, int size) {
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | p[i];
    return v;
}

constexpr std::uint32_t LittleEndian(const std::uint8_t* p, int size) {
    std::uint32_t v = 0;
    for (int i = size; i-- > 0;)
        v = v << 8 | p[i];
    return v;
}

// A four-character code ("ftyp", "IDAT") as the big-endian number that box
// and chunk headers hold.
constexpr std::uint32_t FourCc(const char (&name)[5]) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | std::uint8_t(name[i]);
    return v;
}

} // namespace orvel
