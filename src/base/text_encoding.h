#pragma once
// Settings and registry files come from Windows in its Windows-1252 code page
// (or as UTF-16 with a byte-order mark, as its editors save "Unicode" text) or
// from this system in UTF-8. Text inside the saver is UTF-8.

#include <string>
#include <string_view>

namespace orvel {

enum class TextEncoding { Utf8, Windows1252, Utf16Le };

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// The encoding a whole file is read in: UTF-16LE when it starts with its mark, else
// UTF-8 when it is valid UTF-8, else Windows-1252.
TextEncoding DetectEncoding(std::string_view bytes);

// Windows-1252 bytes as UTF-8 (the five unassigned bytes map to the C1 controls).
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1252; a character the code page lacks becomes "?".
std::string Utf8ToWindows1252(std::string_view text);

// UTF-16 little-endian bytes (without their mark) as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// UTF-8 text as UTF-16 little-endian bytes, without a mark.
std::string Utf8ToUtf16Le(std::string_view text);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// Bytes of a file in `encoding` as UTF-8, and back. UTF-16 bytes may start with
// their mark when decoded; none is added when encoding.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);
std::string EncodeText(std::string_view text, TextEncoding encoding);

// Number of characters (code points) of UTF-8 text.
std::size_t Utf8Length(std::string_view text);
// Bytes of the first character of `text`: a well-formed UTF-8 sequence, else one byte
// (0 for empty text).
std::size_t FirstCharSize(std::string_view text);
// The first `count` characters of UTF-8 text, never splitting a character.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

} // namespace orvel
