#include "imaging/date_taken.h"

#include "base/byte_order.h"
#include "imaging/exif_orientation.h"
#include "imaging/picture_formats.h"
#include "os/file_system.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

namespace orvel {

namespace {

// "YYYY:MM:DD HH:MM:SS"; cameras differ in the separators, and some leave
// the time blank. A date of zeros is a camera's "unset".
std::optional<DateTaken> parseExifDate(std::string_view text) {
    text = text.substr(0, 19);
    auto number = [text](std::size_t at, std::size_t digits, int& out) {
        if (at + digits > text.size()) return false;
        int v = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            v = v * 10 + (text[i] - '0');
        }
        out = v;
        return true;
    };
    DateTaken d;
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day))
        return std::nullopt;
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
    if (number(11, 2, d.hour) && number(14, 2, d.minute) && number(17, 2, d.second) &&
        d.hour < 24 && d.minute < 60 && d.second < 61)
        return d;
    d.hour = d.minute = d.second = 0;
    return d;
}

std::optional<DateTaken> parseExifDate(const ExifEntry* entry) {
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data || entry->size < 10)
        return std::nullopt;
    return parseExifDate(std::string_view(reinterpret_cast<const char*>(entry->data), entry->size));
}

// The tags that date a picture, in the order they are asked: when it was
// taken, when it was digitised, when the primary picture was last changed.
constexpr struct DateSource {
    ExifIfd ifd;
    ExifTag tag;
} kDateSources[] = {
    {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL},
    {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED},
    {EXIF_IFD_0, EXIF_TAG_DATE_TIME},
};

// Ordering a library by date reads this for every photo: only the file's
// first bytes are read, then the EXIF segment itself, never the picture.
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kSearchedBytes = 256 * 1024;
constexpr int kMostSegments = 16;

class FileHead {
  public:
    explicit FileHead(ReadableFile& file) : file_(file) {
        head_.resize(kHeadBytes);
        head_.resize(file_.ReadAt(0, head_.data(), head_.size()));
    }
    // The bytes [offset, offset + size), from the head when it holds them;
    // false when the file is shorter.
    bool Get(std::size_t offset, std::size_t size, std::vector<std::uint8_t>& out) const {
        out.resize(size);
        if (offset + size <= head_.size()) {
            std::copy_n(head_.begin() + std::ptrdiff_t(offset), size, out.begin());
            return true;
        }
        return file_.ReadAt(offset, out.data(), size) == size;
    }

  private:
    ReadableFile& file_;
    std::vector<std::uint8_t> head_;
};

// The APP1 segment holding "Exif\0\0" among the segments before the picture data.
std::optional<std::vector<std::uint8_t>> jpegExifSegment(const FileHead& file) {
    std::vector<std::uint8_t> bytes;
    if (!file.Get(0, 2, bytes) || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
    for (int segment = 0; segment < kMostSegments && at < kSearchedBytes; ++segment) {
        if (!file.Get(at, 4, bytes) || bytes[0] != 0xFF) return std::nullopt;
        const std::uint8_t marker = bytes[1];
        if (marker == 0xDA || marker == 0xD9) return std::nullopt; // the picture data begins
        const std::size_t length = std::size_t(bytes[2]) << 8 | bytes[3];
        if (length < 2) return std::nullopt;
        if (marker == 0xE1 && length >= 8) {
            if (!file.Get(at + 4, length - 2, bytes)) return std::nullopt;
            static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
            if (std::equal(std::begin(kExif), std::end(kExif), bytes.begin())) return bytes;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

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

// PNG keeps its EXIF block in an "eXIf" chunk before the picture data, WebP
// in an "EXIF" chunk after it. Both hold the TIFF data itself, though some
// writers put EXIF's own "Exif\0\0" before it.
std::vector<std::uint8_t> exifOfChunk(std::vector<std::uint8_t> chunk) {
    if (chunk.size() >= 6 && std::memcmp(chunk.data(), "Exif\0", 6) == 0) return chunk;
    return exifFromTiff(chunk);
}

constexpr int kMostChunks = 256;

std::optional<std::vector<std::uint8_t>> pngExifChunk(const FileHead& file) {
    std::vector<std::uint8_t> bytes;
    if (!file.Get(0, 8, bytes) || std::memcmp(bytes.data(), "\x89PNG\r\n\x1A\n", 8) != 0)
        return std::nullopt;
    std::size_t at = 8;
    for (int chunk = 0; chunk < kMostChunks; ++chunk) {
        if (!file.Get(at, 8, bytes)) return std::nullopt;
        BoxReader r(bytes);
        const std::uint64_t length = r.number(4);
        const std::uint32_t type = std::uint32_t(r.number(4));
        if (type == FourCc("IDAT") || type == FourCc("IEND")) return std::nullopt;
        if (type == FourCc("eXIf")) {
            if (length > kMostExifItemBytes || !file.Get(at + 8, std::size_t(length), bytes))
                return std::nullopt;
            return exifOfChunk(std::move(bytes));
        }
        at += 12 + std::size_t(length);
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> webpExifChunk(const FileHead& file) {
    // Only the extended format carries metadata, and its header's flags say
    // whether an EXIF chunk follows: a plain WebP is not searched.
    std::vector<std::uint8_t> bytes;
    if (!file.Get(0, 21, bytes) || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WEBPVP8X", 8) != 0 || !(bytes[20] & 0x08))
        return std::nullopt;
    std::size_t at = 12;
    for (int chunk = 0; chunk < kMostChunks; ++chunk) {
        if (!file.Get(at, 8, bytes)) return std::nullopt;
        const std::uint32_t size = LittleEndian(bytes.data() + 4, 4);
        if (std::memcmp(bytes.data(), "EXIF", 4) == 0) {
            if (size > kMostExifItemBytes || !file.Get(at + 8, size, bytes)) return std::nullopt;
            return exifOfChunk(std::move(bytes));
        }
        at += 8 + std::size_t(size) + (size & 1); // chunks are padded to even sizes
    }
    return std::nullopt;
}

// A TIFF file is itself the data an EXIF block holds, but its directories
// may lie anywhere, often after megabytes of pixels: only the first
// directory, the EXIF directory it points to and the dates they name are read.
constexpr std::uint32_t kMostTiffEntries = 1024;

class TiffDates {
  public:
    explicit TiffDates(ReadableFile& file) : file_(file) {}

    std::optional<DateTaken> Read() {
        std::uint8_t header[8];
        if (file_.ReadAt(0, header, 8) != 8) return std::nullopt;
        if (header[0] != header[1] || (header[0] != 'I' && header[0] != 'M')) return std::nullopt;
        motorola_ = header[0] == 'M';
        if (number(header + 2, 2) != 42) return std::nullopt; // BigTIFF is not read
        const Directory first = directory(number(header + 4, 4));
        Directory exif;
        if (const Entry* pointer = find(first, EXIF_TAG_EXIF_IFD_POINTER))
            if ((pointer->type == kLong || pointer->type == kIfd) && pointer->count == 1)
                exif = directory(number(pointer->value, 4));
        for (const DateSource& source : kDateSources)
            if (const Entry* e = find(source.ifd == EXIF_IFD_0 ? first : exif, source.tag))
                if (auto date = dateOf(*e)) return date;
        return std::nullopt;
    }

  private:
    static constexpr std::uint16_t kAscii = 2, kLong = 4, kIfd = 13;
    struct Entry {
        std::uint32_t tag, type, count;
        std::uint8_t value[4]; // the value itself when it fits, else its offset
    };
    using Directory = std::vector<Entry>;

    std::uint32_t number(const std::uint8_t* p, int size) const {
        return motorola_ ? BigEndian(p, size) : LittleEndian(p, size);
    }

    Directory directory(std::uint32_t at) {
        std::uint8_t count[2];
        if (at == 0 || file_.ReadAt(at, count, 2) != 2) return {};
        const std::uint32_t entries = number(count, 2);
        if (entries == 0 || entries > kMostTiffEntries) return {};
        std::vector<std::uint8_t> bytes(entries * 12);
        if (file_.ReadAt(std::uint64_t(at) + 2, bytes.data(), bytes.size()) != bytes.size())
            return {};
        Directory d(entries);
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint8_t* p = bytes.data() + i * 12;
            d[i] = {number(p, 2), number(p + 2, 2), number(p + 4, 4), {p[8], p[9], p[10], p[11]}};
        }
        return d;
    }

    static const Entry* find(const Directory& d, std::uint32_t tag) {
        const auto e =
            std::find_if(d.begin(), d.end(), [tag](const Entry& e) { return e.tag == tag; });
        return e == d.end() ? nullptr : &*e;
    }

    std::optional<DateTaken> dateOf(const Entry& e) {
        if (e.type != kAscii || e.count < 10) return std::nullopt;
        char text[19];
        const std::size_t size = std::min<std::size_t>(e.count, sizeof text);
        if (file_.ReadAt(number(e.value, 4), reinterpret_cast<std::uint8_t*>(text), size) != size)
            return std::nullopt;
        return parseExifDate(std::string_view(text, size));
    }

    ReadableFile& file_;
    bool motorola_ = false;
};

// The EXIF date of the file at `path`, from where its format keeps one.
std::optional<DateTaken> exifDate(const std::string& path, const PictureFormat& format) {
    if (!AskablePath(path)) return std::nullopt;
    // Never a pipe named like a photo: it must not stop the start-up.
    const std::unique_ptr<ReadableFile> file = InstalledFileSystem().OpenRegular(path);
    if (!file) return std::nullopt;
    const std::string_view kind = format.name;
    std::optional<std::vector<std::uint8_t>> block;
    if (kind == "TIF") return TiffDates(*file).Read();
    if (kind == "JPEG") block = jpegExifSegment(FileHead(*file));
    if (kind == "PNG") block = pngExifChunk(FileHead(*file));
    if (kind == "WEBP") block = webpExifChunk(FileHead(*file));
    if (kind == "HEIF" || kind == "AVIF") {
        const FileStatus st = InstalledFileSystem().Status(path);
        if (st.kind != FileStatus::Kind::File || st.size <= 0) return std::nullopt;
        if (const auto item = heifExifItem(*file, std::uint64_t(st.size)))
            block = exifOfItem(*item);
    }
    if (!block) return std::nullopt;
    return exifDateTaken(*block);
}

std::optional<DateTaken> localDate(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    return DateTaken{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour,        tm.tm_min,     std::min(tm.tm_sec, 60)};
}

std::optional<DateTaken> fileTime(const std::string& path) {
    if (!AskablePath(path)) return std::nullopt;
    const FileStatus st = InstalledFileSystem().Status(path);
    if (st.kind != FileStatus::Kind::File) return std::nullopt;
    constexpr long long kNsPerSecond = 1000000000LL;
    // Whole seconds, rounded down also before 1970.
    return localDate(
        std::time_t(st.mtimeNs / kNsPerSecond - (st.mtimeNs % kNsPerSecond < 0 ? 1 : 0)));
}

} // namespace

std::optional<DateTaken> exifDateTaken(std::span<const std::uint8_t> file) {
    if (file.empty()) return std::nullopt;
    const ExifBlock data = readExifBlock(file);
    if (!data) return std::nullopt;
    for (const DateSource& source : kDateSources)
        if (auto date = parseExifDate(exif_content_get_entry(data->ifd[source.ifd], source.tag)))
            return date;
    return std::nullopt;
}

std::optional<DateTaken> pictureDateTaken(const std::string& path) {
    if (const PictureFormat* format = PictureFormats::find(PictureFormats::extensionOf(path)))
        if (auto date = exifDate(path, *format)) return date;
    return fileTime(path);
}

DateTaken localNow() {
    return localDate(std::time(nullptr)).value_or(DateTaken{1970, 1, 1});
}

std::string formatDate(const DateTaken& date, const std::locale& locale) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = date.hour;
    tm.tm_min = date.minute;
    tm.tm_sec = date.second;
    std::ostringstream out;
    out.imbue(locale);
    out << std::put_time(&tm, "%x");
    return out.str();
}

const std::locale& userLocale() {
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic(); // a locale the machine lacks
        }
    }();
    return locale;
}

} // namespace orvel
