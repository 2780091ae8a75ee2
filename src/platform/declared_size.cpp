/*
 * Reads the width and height a picture file's header declares (PNG, BMP, TGA, PCX, WebP, TIFF,
 * icon and cursor) without decoding pixels. Each HeaderSize reader checks its format's signature
 * and that every byte it reads is present, and returns nothing otherwise. All readers pass raw
 * numbers through make. declaredSize finds the reader through PictureFormats by extension, and
 * checkDeclaredSize grades the result with pictureSizeAllowed.
 */
#include "platform/declared_size.h"

#include "platform/bitmap.h"
#include "platform/picture_formats.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Little-endian readers; the caller must already know that the field's bytes lie inside the span.
std::uint32_t le16(Bytes b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}
std::uint32_t le24(Bytes b, std::size_t at) {
    return le16(b, at) | (std::uint32_t(b[at + 2]) << 16);
}
std::uint32_t le32(Bytes b, std::size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}
std::uint32_t be32(Bytes b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

using Size = std::optional<TSize>;

// Negative sides (a top-down bitmap, a PCX whose max is below its min) become positive, and each
// side is capped at 2^30 so the int conversion cannot overflow: a TIFF width of 4000000000 becomes
// 1073741824.
Size make(long long w, long long h) {
    if (w < 0) w = -w;
    if (h < 0) h = -h;
    const long long cap = 1LL << 30;
    return TSize{int(std::min(w, cap)), int(std::min(h, cap))};
}

} // namespace

namespace HeaderSize {

Size png(Bytes b) {
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // After the 8-byte signature, the first chunk's type at offset 12 must be IHDR; its width and
    // height are the big-endian words at 16 and 20.
    if (b.size() < 24 || std::memcmp(b.data(), signature, 8) != 0 ||
        std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return {};
    return make(be32(b, 16), be32(b, 20));
}

namespace {

// A device-independent bitmap header: core (12 bytes) or info (40 and up).
Size dibSize(Bytes b, std::size_t at, bool icon) {
    // Sixteen bytes from the header start cover the size field and both sides of either header
    // kind.
    if (b.size() < at + 16) return {};
    const std::uint32_t headerSize = le32(b, at);
    long long w, h;
    // A 12-byte core header holds unsigned 16-bit sides; headers of 40 bytes or more hold signed
    // 32-bit ones; sizes 13 to 39 are refused.
    if (headerSize == 12) {
        w = le16(b, at + 4);
        h = le16(b, at + 6);
    } else if (headerSize >= 40) {
        w = std::int32_t(le32(b, at + 4));
        h = std::int32_t(le32(b, at + 8));
    } else {
        return {};
    }
    // A stored 32x64 or 32x-64 entry yields 32x32.
    if (icon) h = (h < 0 ? -h : h) / 2; // colour and mask stacked
    return make(w, h);
}

} // namespace

Size bmp(Bytes b) {
    if (b.size() < 14 || b[0] != 'B' || b[1] != 'M') return {};
    return dibSize(b, 14, false);
}

namespace {

// The largest entry of an icon (type 1) or cursor (type 2) directory, by its
// own image header.
Size directorySize(Bytes b, std::uint32_t type) {
    // Reserved word 0, then the type, then the count; every 16-byte directory entry must lie
    // inside the file.
    if (b.size() < 6 || le16(b, 0) != 0 || le16(b, 2) != type) return {};
    const std::uint32_t count = le16(b, 4);
    if (count == 0 || b.size() < 6 + 16 * std::size_t(count)) return {};
    TSize largest{};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * std::size_t(i);
        const std::size_t offset = le32(b, entry + 12);
        // One entry whose image offset (entry bytes 12..15) falls outside the file, or whose image
        // is unreadable, makes the whole directory unreadable.
        if (offset >= b.size()) return {};
        const Bytes image = b.subspan(offset);
        // The DIB is read from the whole span at offset, so its bounds check uses the real file
        // length.
        const Size s = png(image) ? png(image) : dibSize(b, offset, true);
        if (!s) return {};
        // Sides are maximised separately: entries of 16x48 and 32x32 give 32x48.
        largest = {std::max(largest.cx, s->cx), std::max(largest.cy, s->cy)};
    }
    return largest;
}

} // namespace

Size tga(Bytes b) {
    if (b.size() < 18) return {};
    // No signature exists to check; the 18-byte header carries width and height at 12 and 14.
    return make(le16(b, 12), le16(b, 14));
}

Size pcx(Bytes b) {
    if (b.size() < 128 || b[0] != 0x0A) return {};
    // Bounds are inclusive: Xmin..Xmax of 0..639 and Ymin..Ymax of 0..479 give 640x480.
    return make(le16(b, 8) - (long long)le16(b, 4) + 1, le16(b, 10) - (long long)le16(b, 6) + 1);
}

Size webp(Bytes b) {
    if (b.size() < 30 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WEBP", 4) != 0)
        return {};
    // VP8X stores canvas width and height minus one as 24-bit fields at 24 and 27.
    if (std::memcmp(b.data() + 12, "VP8X", 4) == 0) return make(le24(b, 24) + 1, le24(b, 27) + 1);
    if (std::memcmp(b.data() + 12, "VP8L", 4) == 0 && b[20] == 0x2F) {
        const std::uint32_t bits = le32(b, 21);
        // Two 14-bit fields of width and height minus one follow the 0x2F byte; fields of 0 and 0
        // mean 1x1.
        return make((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (std::memcmp(b.data() + 12, "VP8 ", 4) == 0)
        return make(le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF);
    return {};
}

// The first image's ImageWidth and ImageLength tags, in either byte order.
Size tiff(Bytes b) {
    if (b.size() < 8) return {};
    const bool little = b[0] == 'I' && b[1] == 'I';
    if (!little && !(b[0] == 'M' && b[1] == 'M')) return {};
    auto u16 = [&](std::size_t at) {
        return little ? le16(b, at) : (std::uint32_t(b[at]) << 8) | b[at + 1];
    };
    auto u32 = [&](std::size_t at) { return little ? le32(b, at) : be32(b, at); };
    if (u16(2) != 42) return {};
    const std::size_t ifd = u32(4);
    // Dividing rather than multiplying keeps a huge entry count from overflowing the bound.
    if (ifd > b.size() || b.size() - ifd < 2) return {};
    const std::uint32_t entries = u16(ifd);
    if ((b.size() - ifd - 2) / 12 < entries) return {};
    long long w = -1, h = -1;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * std::size_t(i);
        const std::uint32_t tag = u16(e), type = u16(e + 2);
        if (tag != 256 && tag != 257) continue;
        // Only SHORT (3) and LONG (4) values count; any other type stores -1, so the size is
        // refused. A later duplicate tag overwrites an earlier one.
        const long long value = type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : -1;
        (tag == 256 ? w : h) = value;
    }
    if (w < 0 || h < 0) return {};
    return make(w, h);
}

Size icon(Bytes b) {
    return directorySize(b, 1);
}

Size cursor(Bytes b) {
    return directorySize(b, 2);
}

} // namespace HeaderSize

std::optional<TSize> declaredSize(std::string_view extension, Bytes file) {
    const PictureFormat* format = PictureFormats::find(extension);
    // An extension PictureFormats does not know, or a format with no header reader, gives nothing.
    if (!format || !format->declaredSize) return {};
    return format->declaredSize(file);
}

HeaderCheck checkDeclaredSize(std::string_view extension, Bytes file) {
    const Size s = declaredSize(extension, file);
    if (!s) return HeaderCheck::Unreadable;
    return pictureSizeAllowed(s->cx, s->cy) ? HeaderCheck::Fits : HeaderCheck::TooLarge;
}

} // namespace orvel
