/*
 * Parses numbers from settings and command-line text strictly: any character outside the expected
 * digits, an empty digit run or a value beyond 32 bits gives nullopt rather than a partial value.
 * ParseIniInteger picks hexadecimal or decimal by its prefix and shares ParseHex32 with
 * ParseWindowId.
 */
#include "base/number_text.h"

#include <cstdint>

namespace orvel {

namespace {

std::optional<std::uint32_t> ParseHex32(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + d;
        // Checked after every digit, so nine or more significant hex digits fail before the 64-bit
        // value could overflow.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return std::uint32_t(value);
}

} // namespace

std::optional<std::int32_t> ParseDecimal32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // 2147483648 is let through so that "-2147483648" parses; the check below then refuses
        // "+2147483648".
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return std::int32_t(value);
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
    std::optional<std::uint32_t> hex;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        hex = ParseHex32(text.substr(2));
    else if (!text.empty() && text[0] == '$')
        hex = ParseHex32(text.substr(1));
    else
        return ParseDecimal32(text);
    if (!hex) return std::nullopt;
    // The bits are reinterpreted, so "0xFFFFFFFF" gives -1 rather than failing.
    return std::int32_t(*hex); // a 32-bit pattern such as a colour
}

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
    std::optional<std::uint32_t> id;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        id = ParseHex32(text.substr(2));
    } else if (!text.empty() && text[0] != '+' && text[0] != '-') {
        std::uint64_t value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9' || (value = value * 10 + (c - '0')) > 0xFFFFFFFFull)
                return std::nullopt;
        }
        id = std::uint32_t(value);
    }
    // A signed or empty text leaves id unset and fails here, as does an id of 0 such as "0x0".
    if (!id || *id == 0) return std::nullopt;
    return id;
}

} // namespace orvel
