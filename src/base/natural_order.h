#pragma once
// Name order as people read it: runs of digits compare by their value, so
// "img2" comes before "img10"; letters compare without regard to ASCII case.

#include <string_view>

namespace orvel {

// Negative, zero or positive as `a` sorts before, with or after `b`. Only
// identical texts compare equal: among names that read alike, fewer leading
// zeros, then byte order, decide.
int NaturalCompare(std::string_view a, std::string_view b);

inline bool NaturalLess(std::string_view a, std::string_view b) {
    return NaturalCompare(a, b) < 0;
}

} // namespace orvel
