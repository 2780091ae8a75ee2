#include "base/natural_order.h"

#include <cstddef>

namespace orvel {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    int zeros = 0; // the first difference in leading zeros, to break a tie
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Compare two numbers of any length: without their leading zeros,
            // the longer one is larger, and equal lengths compare digit by digit.
            const std::size_t startA = i, startB = j;
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            const std::size_t zerosA = i - startA, zerosB = j - startB;
            const std::size_t digitsA = i, digitsB = j;
            while (i < a.size() && IsDigit(a[i]))
                ++i;
            while (j < b.size() && IsDigit(b[j]))
                ++j;
            const std::size_t lengthA = i - digitsA, lengthB = j - digitsB;
            if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
            if (const int c = a.substr(digitsA, lengthA).compare(b.substr(digitsB, lengthB)))
                return c;
            if (zeros == 0 && zerosA != zerosB) zeros = zerosA < zerosB ? -1 : 1;
            continue;
        }
        const char x = Lower(a[i]), y = Lower(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    if (zeros) return zeros;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

} // namespace orvel
