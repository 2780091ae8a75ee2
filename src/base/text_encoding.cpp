/*
 * Converts between UTF-8, Windows-1252 and UTF-16LE byte strings by decoding one code point at a
 * time. DecodeOne is the single validity check: IsValidUtf8, the encoders and FirstCharSize all
 * use it. Where it rejects a byte, the encoders fall back to treating that byte as Windows-1252 or
 * copying it unchanged. The length helpers count lead bytes only and do not validate.
 */
#include "base/text_encoding.h"

#include <algorithm>
#include <cstdint>

namespace orvel {

namespace {

// Code points of bytes 0x80..0x9F; the five unassigned ones keep their C1 value.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// Picks the sequence length by the code point's range; for example U+20AC is below 0x10000 and
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

namespace {

// Length of the well-formed UTF-8 sequence at `i` and its code point, or 0.
std::size_t DecodeOne(std::string_view s, std::size_t i, char32_t& cp) {
    // Requires i < s.size(). The lead byte fixes the length and the smallest code point that
    // length may carry, so an overlong form such as C0 80, which decodes to 0 below the minimum
    // 0x80, is rejected, as are surrogates and values above U+10FFFF.
    const auto b0 = std::uint8_t(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is malformed, and nothing past the end is read.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = std::uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

} // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp;
        const std::size_t len = DecodeOne(bytes, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

TextEncoding DetectEncoding(std::string_view bytes) {
    // Empty or pure ASCII text counts as UTF-8.
    if (bytes.starts_with(kUtf16LeBom)) return TextEncoding::Utf16Le;
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = std::uint8_t(c);
        // Bytes A0..FF are the same code points as in Latin-1, so only 80..9F need the table.
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            AppendUtf8(out, kHigh1252[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t len = DecodeOne(text, i, cp);
        if (len == 0) { // not UTF-8 after all: keep the byte as it is
            out += text[i++];
            continue;
        }
        i += len;
        // Code points equal to their Windows-1252 byte go out as one byte; the rest are searched
        // in the table, so U+20AC becomes 0x80.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh1252[k] == cp) mapped = char(0x80 + k);
        out += mapped;
    }
    return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    // Steps two bytes at a time; an odd final byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t unit = std::uint8_t(bytes[i]) | (char32_t(std::uint8_t(bytes[i + 1])) << 8);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low =
                std::uint8_t(bytes[i + 2]) | (char32_t(std::uint8_t(bytes[i + 3])) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and the
                // low unit is consumed.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A high surrogate without a following low one, or a lone low one, is still in the
        // surrogate range here.
        AppendUtf8(out, (unit >= 0xD800 && unit < 0xE000) ? char32_t(0xFFFD) : unit);
    }
    return out;
}

std::string Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto unit = [&](char32_t u) {
        out += char(u & 0xFF);
        out += char(u >> 8);
    };
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t len = DecodeOne(text, i, cp);
        if (len == 0) { // not UTF-8 after all: the byte as its Windows-1252 character
            const auto b = std::uint8_t(text[i++]);
            unit(b >= 0x80 && b < 0xA0 ? kHigh1252[b - 0x80] : b);
            continue;
        }
        i += len;
        if (cp < 0x10000) {
            unit(cp);
        } else {
            // Splits the inverse way: U+1F600 minus 0x10000 is 0xF600, giving D83D and DE00.
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        // UTF-8 input is passed on unchecked.
        return std::string(bytes);
    case TextEncoding::Windows1252:
        return Windows1252ToUtf8(bytes);
    case TextEncoding::Utf16Le:
        if (bytes.starts_with(kUtf16LeBom)) bytes.remove_prefix(kUtf16LeBom.size());
        return Utf16LeToUtf8(bytes);
    }
    // Reached only for a value outside the enumeration.
    return std::string(bytes);
}

std::string EncodeText(std::string_view text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return std::string(text);
    case TextEncoding::Windows1252:
        return Utf8ToWindows1252(text);
    case TextEncoding::Utf16Le:
        return Utf8ToUtf16Le(text);
    }
    return std::string(text);
}

std::size_t Utf8Length(std::string_view text) {
    // Counts the bytes that are not continuation bytes (10xxxxxx); the text is not validated.
    std::size_t n = 0;
    for (const char c : text)
        if ((std::uint8_t(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::size_t FirstCharSize(std::string_view text) {
    if (text.empty()) return 0;
    char32_t cp;
    // A malformed lead gives DecodeOne's 0, raised to 1 so a caller stepping through text always
    // advances.
    return std::max<std::size_t>(1, DecodeOne(text, 0, cp));
}

std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((std::uint8_t(text[i]) & 0xC0) != 0x80) {
            // Stops at the lead byte of character count + 1; for "aéb" and count 2 that is offset
            // 3, giving "aé".
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

} // namespace orvel
