#include "imaging/heif_exif.h"

#include "base/byte_order.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace orvel {

namespace {

// HEIF and AVIF files (HEIC photos among them) keep their EXIF block as an
// item of the file: the boxes at the file's head name it ("iinf") and say
// where its bytes lie ("iloc"). Only those boxes and the item are read, each
// within a bound, so the picture data is never touched.
constexpr int kMostTopBoxes = 16;
constexpr std::uint64_t kMostMetaBytes = 1024 * 1024;
constexpr std::uint64_t kMostExifItemBytes = 256 * 1024;
constexpr std::uint32_t kMostItemExtents = 64;

// Big-endian fields read from a span, every read checked against its end.
class BoxReader {
  public:
    explicit BoxReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return ok_ ? bytes_.size() - at_ : 0; }
    std::uint64_t number(std::size_t size) {
        if (size > 8 || left() < size) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i)
            v = v << 8 | bytes_[at_++];
        return v;
    }
    std::span<const std::uint8_t> take(std::uint64_t size) {
        if (left() < size) {
            ok_ = false;
            return {};
        }
        const auto part = bytes_.subspan(at_, std::size_t(size));
        at_ += std::size_t(size);
        return part;
    }
    // The next box: its type and body; false at the end or on a bad size.
    bool box(std::uint32_t& type, std::span<const std::uint8_t>& body) {
        if (left() < 8) return false;
        std::uint64_t size = number(4);
        type = std::uint32_t(number(4));
        std::uint64_t header = 8;
        if (size == 1) {
            size = number(8);
            header = 16;
        } else if (size == 0) {
            size = header + left();
        }
        if (!ok_ || size < header) return false;
        body = take(size - header);
        return ok_;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The item id of the first item of type "Exif" in an "iinf" body.
std::optional<std::uint32_t> exifItemId(std::span<const std::uint8_t> iinf) {
    BoxReader r(iinf);
    const std::uint64_t version = r.number(1);
    r.number(3);
    r.number(version == 0 ? 2 : 4); // the entry count: the boxes say it again
    std::uint32_t type = 0;
    std::span<const std::uint8_t> body;
    while (r.ok() && r.box(type, body)) {
        if (type != FourCc("infe")) continue;
        BoxReader e(body);
        const std::uint64_t v = e.number(1);
        e.number(3);
        if (v < 2) continue; // the old form names no item type
        const auto id = std::uint32_t(e.number(v == 2 ? 2 : 4));
        e.number(2); // protection index
        if (e.ok() && e.number(4) == FourCc("Exif")) return id;
    }
    return std::nullopt;
}

// Where an item's bytes lie: extents in the file, or in the "idat" box.
struct ItemPlace {
    bool inIdat = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents; // offset, length
};

std::optional<ItemPlace> itemPlace(std::span<const std::uint8_t> iloc, std::uint32_t wanted) {
    BoxReader r(iloc);
    const std::uint64_t version = r.number(1);
    r.number(3);
    if (version > 2) return std::nullopt;
    const std::uint64_t sizes = r.number(2);
    const std::size_t offsetSize = sizes >> 12 & 15, lengthSize = sizes >> 8 & 15,
                      baseSize = sizes >> 4 & 15,
                      indexSize = version == 0 ? 0 : std::size_t(sizes & 15);
    const std::uint64_t count = r.number(version < 2 ? 2 : 4);
    for (std::uint64_t item = 0; item < count && r.ok(); ++item) {
        const std::uint64_t id = r.number(version < 2 ? 2 : 4);
        const std::uint64_t method = version == 0 ? 0 : r.number(2) & 15;
        r.number(2); // data reference index
        const std::uint64_t base = r.number(baseSize);
        const std::uint64_t extents = r.number(2);
        ItemPlace place;
        place.inIdat = method == 1;
        for (std::uint64_t e = 0; e < extents && r.ok(); ++e) {
            r.number(indexSize);
            const std::uint64_t offset = r.number(offsetSize);
            const std::uint64_t length = r.number(lengthSize);
            place.extents.emplace_back(base + offset, length);
        }
        if (!r.ok() || id != wanted) continue;
        if (method > 1 || place.extents.empty() || place.extents.size() > kMostItemExtents)
            return std::nullopt;
        return place;
    }
    return std::nullopt;
}

// The bytes of the EXIF item of a HEIF-family file, from its "meta" box.
std::optional<std::vector<std::uint8_t>> heifExifItem(ReadableFile& file, std::uint64_t size) {
    // The "meta" box among the first top-level boxes, read whole.
    std::vector<std::uint8_t> meta;
    std::uint64_t at = 0;
    for (int n = 0; n < kMostTopBoxes && meta.empty(); ++n) {
        std::uint8_t head[16];
        const std::size_t got = size - at < 8 ? 0 : file.ReadAt(at, head, 16);
        if (got < 8) return std::nullopt;
        BoxReader r(std::span(head, got));
        std::uint64_t boxSize = r.number(4);
        const std::uint32_t type = std::uint32_t(r.number(4));
        std::uint64_t header = 8;
        if (boxSize == 1) {
            boxSize = r.number(8);
            header = 16;
        } else if (boxSize == 0) {
            boxSize = size - at;
        }
        if (!r.ok() || boxSize < header || boxSize > size - at) return std::nullopt;
        if (n == 0 && type != FourCc("ftyp")) return std::nullopt;
        if (type == FourCc("meta")) {
            if (boxSize - header > kMostMetaBytes) return std::nullopt;
            meta.resize(std::size_t(boxSize - header));
            if (file.ReadAt(at + header, meta.data(), meta.size()) != meta.size())
                return std::nullopt;
        }
        at += boxSize;
    }
    if (meta.size() < 4) return std::nullopt;
    std::span<const std::uint8_t> iinf, iloc, idat;
    BoxReader r(std::span<const std::uint8_t>(meta).subspan(4)); // past version and flags
    std::uint32_t type = 0;
    std::span<const std::uint8_t> body;
    while (r.box(type, body)) {
        if (type == FourCc("iinf")) iinf = body;
        if (type == FourCc("iloc")) iloc = body;
        if (type == FourCc("idat")) idat = body;
    }
    const std::optional<std::uint32_t> id = exifItemId(iinf);
    if (!id) return std::nullopt;
    const std::optional<ItemPlace> place = itemPlace(iloc, *id);
    if (!place) return std::nullopt;
    std::uint64_t total = 0;
    for (const auto& extent : place->extents) {
        if (extent.second > kMostExifItemBytes) return std::nullopt;
        total += extent.second;
    }
    if (total == 0 || total > kMostExifItemBytes) return std::nullopt;
    std::vector<std::uint8_t> item;
    item.reserve(std::size_t(total));
    for (const auto& [offset, length] : place->extents) {
        const std::uint64_t end = place->inIdat ? idat.size() : size;
        if (offset > end || length > end - offset) return std::nullopt;
        const std::size_t was = item.size();
        item.resize(was + std::size_t(length));
        if (place->inIdat)
            std::copy_n(idat.begin() + std::ptrdiff_t(offset), length, item.begin() + was);
        else if (file.ReadAt(offset, item.data() + was, std::size_t(length)) != length)
            return std::nullopt;
    }
    return item;
}

// A block of TIFF data, from its header on, as the EXIF reader takes it.
std::vector<std::uint8_t> exifFromTiff(std::span<const std::uint8_t> tiff) {
    std::vector<std::uint8_t> block(6 + tiff.size());
    std::memcpy(block.data(), "Exif\0", 6); // with the string's own NUL
    std::copy(tiff.begin(), tiff.end(), block.begin() + 6);
    return block;
}

// An EXIF item holds the TIFF header's offset (32 bits, big-endian, counted
// after itself), then the data that holds the header.
std::optional<std::vector<std::uint8_t>> exifOfItem(std::span<const std::uint8_t> item) {
    BoxReader r(item);
    const std::uint64_t offset = r.number(4);
    r.take(offset);
    if (!r.ok()) return std::nullopt;
    return exifFromTiff(item.subspan(4 + std::size_t(offset)));
}

} // namespace

std::optional<std::vector<std::uint8_t>> heifExifBlock(ReadableFile& file, std::uint64_t size) {
    if (const auto item = heifExifItem(file, size)) return exifOfItem(*item);
    return std::nullopt;
}

} // namespace orvel
