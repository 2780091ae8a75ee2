#include "imaging/declared_size.h"

#include "base/byte_order.h"
#include "gfx/bitmap.h"
#include "imaging/picture_formats.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t le16(Bytes b, std::size_t at) {
    return LittleEndian(&b[at], 2);
}
std::uint32_t le24(Bytes b, std::size_t at) {
    return LittleEndian(&b[at], 3);
}
std::uint32_t le32(Bytes b, std::size_t at) {
    return LittleEndian(&b[at], 4);
}
std::uint32_t be32(Bytes b, std::size_t at) {
    return BigEndian(&b[at], 4);
}

using Size = std::optional<TSize>;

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
    if (b.size() < 24 || std::memcmp(b.data(), signature, 8) != 0 ||
        std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return {};
    return make(be32(b, 16), be32(b, 20));
}

namespace {

// A device-independent bitmap header: core (12 bytes) or info (40 and up).
Size dibSize(Bytes b, std::size_t at, bool icon) {
    if (b.size() < at + 16) return {};
    const std::uint32_t headerSize = le32(b, at);
    long long w, h;
    if (headerSize == 12) {
        w = le16(b, at + 4);
        h = le16(b, at + 6);
    } else if (headerSize >= 40) {
        w = std::int32_t(le32(b, at + 4));
        h = std::int32_t(le32(b, at + 8));
    } else {
        return {};
    }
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
    if (b.size() < 6 || le16(b, 0) != 0 || le16(b, 2) != type) return {};
    const std::uint32_t count = le16(b, 4);
    if (count == 0 || b.size() < 6 + 16 * std::size_t(count)) return {};
    TSize largest{};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * std::size_t(i);
        const std::size_t offset = le32(b, entry + 12);
        if (offset >= b.size()) return {};
        const Bytes image = b.subspan(offset);
        const Size s = png(image) ? png(image) : dibSize(b, offset, true);
        if (!s) return {};
        largest = {std::max(largest.cx, s->cx), std::max(largest.cy, s->cy)};
    }
    return largest;
}

} // namespace

Size tga(Bytes b) {
    if (b.size() < 18) return {};
    return make(le16(b, 12), le16(b, 14));
}

Size pcx(Bytes b) {
    if (b.size() < 128 || b[0] != 0x0A) return {};
    return make(le16(b, 8) - (long long)le16(b, 4) + 1, le16(b, 10) - (long long)le16(b, 6) + 1);
}

Size webp(Bytes b) {
    if (b.size() < 30 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WEBP", 4) != 0)
        return {};
    if (std::memcmp(b.data() + 12, "VP8X", 4) == 0) return make(le24(b, 24) + 1, le24(b, 27) + 1);
    if (std::memcmp(b.data() + 12, "VP8L", 4) == 0 && b[20] == 0x2F) {
        const std::uint32_t bits = le32(b, 21);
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
    auto u16 = [&](std::size_t at) { return little ? le16(b, at) : BigEndian(&b[at], 2); };
    auto u32 = [&](std::size_t at) { return little ? le32(b, at) : be32(b, at); };
    if (u16(2) != 42) return {};
    const std::size_t ifd = u32(4);
    if (ifd > b.size() || b.size() - ifd < 2) return {};
    const std::uint32_t entries = u16(ifd);
    if ((b.size() - ifd - 2) / 12 < entries) return {};
    long long w = -1, h = -1;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + 12 * std::size_t(i);
        const std::uint32_t tag = u16(e), type = u16(e + 2);
        if (tag != 256 && tag != 257) continue;
        const long long value = type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : -1;
        (tag == 256 ? w : h) = value;
    }
    if (w < 0 || h < 0) return {};
    return make(w, h);
}

namespace {

// Boxes of the ISO base media file format, which HEIF and AVIF files are.
struct Box {
    std::uint32_t type;
    std::size_t body, end;
};

// The box at `at`, when it lies whole before `limit`.
std::optional<Box> boxAt(Bytes b, std::size_t at, std::size_t limit) {
    if (at > limit || limit - at < 8) return {};
    std::uint64_t size = be32(b, at);
    std::size_t header = 8;
    if (size == 1) { // a 64-bit size follows the type
        if (limit - at < 16) return {};
        size = (std::uint64_t(be32(b, at + 8)) << 32) | be32(b, at + 12);
        header = 16;
    } else if (size == 0) { // up to the end of what contains it
        size = limit - at;
    }
    if (size < header || size > limit - at) return {};
    return Box{be32(b, at + 4), at + header, at + std::size_t(size)};
}

// The first child of `type` among the boxes of [from, to).
std::optional<Box> childBox(Bytes b, std::size_t from, std::size_t to, std::uint32_t type) {
    for (std::size_t at = from; at < to;) {
        const std::optional<Box> box = boxAt(b, at, to);
        if (!box) return {};
        if (box->type == type) return box;
        at = box->end;
    }
    return {};
}

enum class Family { Heif, Avif };

// True when the file type box names a brand of `family`. HEIF and AVIF
// files share the container's general brands, so an AV1 brand makes a file
// AVIF and nothing else.
bool hasBrandOf(Bytes b, const Box& ftyp, Family family) {
    bool hevc = false, av1 = false, general = false;
    for (std::size_t at = ftyp.body; at + 4 <= ftyp.end; at += 4) {
        if (at == ftyp.body + 4) continue; // the minor version, not a brand
        const std::uint32_t brand = be32(b, at);
        av1 |= brand == FourCc("avif") || brand == FourCc("avis");
        hevc |= brand == FourCc("heic") || brand == FourCc("heix") || brand == FourCc("heim") ||
                brand == FourCc("heis") || brand == FourCc("hevc") || brand == FourCc("hevx");
        general |= brand == FourCc("mif1") || brand == FourCc("msf1");
    }
    return family == Family::Avif ? av1 : !av1 && (hevc || general);
}

// The largest image spatial extent among the item properties: the primary
// image's, or larger (a grid's tiles are smaller than the grid); with
// `upright`, width and height exchanged when the properties turn the picture
// by a quarter (an irot of 90 or 270 degrees).
Size isobmffSize(Bytes b, Family family, bool upright = false) {
    const std::optional<Box> ftyp = boxAt(b, 0, b.size());
    if (!ftyp || ftyp->type != FourCc("ftyp") || !hasBrandOf(b, *ftyp, family)) return {};
    const std::optional<Box> meta = childBox(b, ftyp->end, b.size(), FourCc("meta"));
    if (!meta || meta->end - meta->body < 4) return {};
    const std::optional<Box> iprp = childBox(b, meta->body + 4, meta->end, FourCc("iprp"));
    if (!iprp) return {};
    const std::optional<Box> ipco = childBox(b, iprp->body, iprp->end, FourCc("ipco"));
    if (!ipco) return {};
    long long w = -1, h = -1;
    bool quarterTurn = false;
    for (std::size_t at = ipco->body; at < ipco->end;) {
        const std::optional<Box> box = boxAt(b, at, ipco->end);
        if (!box) return {};
        if (box->type == FourCc("irot") && box->end > box->body) quarterTurn |= b[box->body] & 1;
        if (box->type == FourCc("ispe")) {
            if (box->end - box->body < 12) return {};
            w = std::max<long long>(w, be32(b, box->body + 4));
            h = std::max<long long>(h, be32(b, box->body + 8));
        }
        at = box->end;
    }
    if (w < 0 || h < 0) return {};
    if (upright && quarterTurn) std::swap(w, h);
    return make(w, h);
}

} // namespace

Size heif(Bytes b) {
    return isobmffSize(b, Family::Heif);
}

Size avif(Bytes b) {
    return isobmffSize(b, Family::Avif);
}

Size heifUpright(Bytes b) {
    return isobmffSize(b, Family::Heif, true);
}

Size avifUpright(Bytes b) {
    return isobmffSize(b, Family::Avif, true);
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
    if (!format || !format->declaredSize) return {};
    return format->declaredSize(file);
}

HeaderCheck checkDeclaredSize(std::string_view extension, Bytes file) {
    const Size s = declaredSize(extension, file);
    if (!s) return HeaderCheck::Unreadable;
    return pictureSizeAllowed(s->cx, s->cy) ? HeaderCheck::Fits : HeaderCheck::TooLarge;
}

} // namespace orvel
