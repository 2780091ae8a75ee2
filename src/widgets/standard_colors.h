#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orvel {

struct NamedColor {
    std::string_view Name;
    int32_t Value; // 0x00BBGGRR, red in the low byte
};

// The sixteen basic colours the background drop-down offers, in its order.
inline constexpr std::array<NamedColor, 16> kStandardColors{{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
}};

constexpr bool IsStandardColor(int32_t value) {
    for (const NamedColor& c : kStandardColors)
        if (c.Value == value) return true;
    return false;
}

} // namespace orvel
