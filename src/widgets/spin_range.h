#pragma once

#include <charconv>
#include <string_view>

namespace orvel {

// The range of an integer spin edit. A value set or typed is pulled into it;
// text that is no integer reads as the smallest value.
struct SpinRange {
    int Min;
    int Max;

    constexpr int Clamp(int value) const { return value < Min ? Min : value > Max ? Max : value; }

    int Parse(std::string_view text) const {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        int value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return Min;
        return Clamp(value);
    }
};

} // namespace orvel
