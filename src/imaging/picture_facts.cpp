#include "imaging/picture_facts.h"

#include "base/text_encoding.h"
#include "imaging/heif_exif.h"
#include "imaging/picture_formats.h"
#include "imaging/picture_helpers.h"
#include "os/file_system.h"

// The metadata library's 0.27 interface hands its objects over in
// std::auto_ptr, which some compilers flag as deprecated where it is used.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace orvel {

namespace {

// The metadata library reads through this: the files it opens are ours to
// choose (never a pipe), and tests hand it files held in memory.
class ReadOnlyIo : public Exiv2::BasicIo {
  public:
    ReadOnlyIo(std::unique_ptr<ReadableFile> file, std::uint64_t size)
        : file_(std::move(file)), size_(size) {}

    int open() override {
        at_ = 0;
        eof_ = false;
        return 0;
    }
    int close() override { return 0; }
    long write(const Exiv2::byte*, long) override { return 0; }
    long write(Exiv2::BasicIo&) override { return 0; }
    int putb(Exiv2::byte) override { return EOF; }
    void transfer(Exiv2::BasicIo&) override { throw Exiv2::Error(Exiv2::kerFunctionNotSupported); }

    Exiv2::DataBuf read(long count) override {
        // A damaged length asks for more than the file holds: only the rest is taken.
        const long rest = long(size_ - at_);
        Exiv2::DataBuf buffer(std::clamp(count, 0L, rest));
        buffer.size_ = read(buffer.pData_, buffer.size_);
        return buffer;
    }
    long read(Exiv2::byte* to, long count) override {
        if (count <= 0) return 0;
        const std::uint64_t wanted = std::min<std::uint64_t>(std::uint64_t(count), size_ - at_);
        const std::size_t got = file_->ReadAt(at_, to, std::size_t(wanted));
        at_ += got;
        if (got < std::uint64_t(count)) eof_ = true;
        return long(got);
    }
    int getb() override {
        Exiv2::byte b;
        return read(&b, 1) == 1 ? b : EOF;
    }
    int seek(long offset, Position from) override {
        const long long base = from == beg ? 0 : from == cur ? (long long)at_ : (long long)size_;
        const long long to = base + offset;
        if (to < 0 || to > (long long)size_) return 1;
        at_ = std::uint64_t(to);
        eof_ = false;
        return 0;
    }
    // A TIFF is read mapped whole: its directories may lie anywhere.
    Exiv2::byte* mmap(bool writable) override {
        if (writable || size_ > kMostMapped) throw Exiv2::Error(Exiv2::kerCallFailed);
        mapped_.resize(std::size_t(size_));
        if (file_->ReadAt(0, mapped_.data(), mapped_.size()) != mapped_.size())
            throw Exiv2::Error(Exiv2::kerCallFailed);
        return mapped_.data();
    }
    int munmap() override {
        mapped_ = {};
        return 0;
    }
    long tell() const override { return long(at_); }
    std::size_t size() const override { return std::size_t(size_); }
    bool isopen() const override { return true; }
    int error() const override { return 0; }
    bool eof() const override { return eof_; }
    std::string path() const override { return "picture"; }

    ReadableFile& file() { return *file_; }

  private:
    static constexpr std::uint64_t kMostMapped = 512u << 20;
    std::unique_ptr<ReadableFile> file_;
    std::uint64_t size_, at_ = 0;
    bool eof_ = false;
    std::vector<Exiv2::byte> mapped_;
};

void SetUpOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Damaged files are expected and answered with "no value": no noise.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // Without it, HEIF and AVIF files show no metadata at all.
        Exiv2::enableBMFF(true);
        // The XMP toolkit is not safe on two threads at once: the library
        // holds this lock around each use of it.
        static std::recursive_mutex xmp;
        Exiv2::XmpParser::initialize(
            [](void* lock, bool hold) {
                auto* mutex = static_cast<std::recursive_mutex*>(lock);
                hold ? mutex->lock() : mutex->unlock();
            },
            &xmp);
    });
}

// The library's type of each format that keeps metadata beside its pixels.
int ExivTypeOf(std::string_view format) {
    if (format == "JPEG") return Exiv2::ImageType::jpeg;
    if (format == "PNG") return Exiv2::ImageType::png;
    if (format == "WEBP") return Exiv2::ImageType::webp;
    if (format == "TIF") return Exiv2::ImageType::tiff;
    if (format == "HEIF" || format == "AVIF") return Exiv2::ImageType::bmff;
    return Exiv2::ImageType::none;
}

// The dates in the order they are asked: when the picture was taken, when it
// was digitised, when the primary picture was last changed.
std::optional<DateTaken> DateOf(const Exiv2::ExifData& exif) {
    for (const char* key :
         {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
        const auto tag = exif.findKey(Exiv2::ExifKey(key));
        if (tag == exif.end() || tag->typeId() != Exiv2::asciiString || tag->size() < 10) continue;
        if (auto date = parseExifDate(tag->toString())) return date;
    }
    return std::nullopt;
}

// Degrees from the three rationals of degrees, minutes and seconds, signed
// by the reference letter ("S" and "W" are negative).
std::optional<double> Degrees(const Exiv2::ExifData& exif, const char* key, const char* refKey,
                              char negative, double most) {
    const auto tag = exif.findKey(Exiv2::ExifKey(key));
    const auto ref = exif.findKey(Exiv2::ExifKey(refKey));
    if (tag == exif.end() || ref == exif.end() || tag->count() != 3) return std::nullopt;
    if (tag->typeId() != Exiv2::unsignedRational) return std::nullopt;
    double degrees = 0;
    for (long i = 0, scale = 1; i < 3; ++i, scale *= 60) {
        const Exiv2::Rational part = tag->toRational(i);
        if (part.second == 0) return std::nullopt;
        degrees += double(part.first) / part.second / double(scale);
    }
    const std::string letter = ref->toString();
    if (!std::isfinite(degrees) || degrees > most || letter.empty()) return std::nullopt;
    return letter[0] == negative ? -degrees : degrees;
}

std::optional<GeoPoint> PositionOf(const Exiv2::ExifData& exif) {
    const auto lat =
        Degrees(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S', 90);
    const auto lon =
        Degrees(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W', 180);
    if (!lat || !lon) return std::nullopt;
    return GeoPoint{*lat, *lon};
}

// Spaces at either end go, and line breaks and other controls within become
// spaces: a caption is one line. Text that is not UTF-8 was written by older
// software in its Windows code page.
std::string OneLine(std::string text) {
    if (!IsValidUtf8(text)) text = Windows1252ToUtf8(text);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return (unsigned char)c < ' '; }, ' ');
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string DescriptionOf(const Exiv2::Image& image) {
    const Exiv2::ExifData& exif = image.exifData();
    const auto described = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageDescription"));
    if (described != exif.end())
        if (std::string text = OneLine(described->toString()); !text.empty()) return text;
    const Exiv2::IptcData& iptc = image.iptcData();
    const auto caption = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
    if (caption != iptc.end())
        if (std::string text = OneLine(caption->toString()); !text.empty()) return text;
    const Exiv2::XmpData& xmp = image.xmpData();
    const auto description = xmp.findKey(Exiv2::XmpKey("Xmp.dc.description"));
    if (description == xmp.end()) return {};
    // A text in several languages: the default one.
    if (const auto* alt = dynamic_cast<const Exiv2::LangAltValue*>(&description->value()))
        return OneLine(alt->toString("x-default"));
    return OneLine(description->toString());
}

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

// A bare EXIF block, "Exif\0\0" and the TIFF data; false when it is none.
bool DecodeExifBlock(Exiv2::ExifData& exif, std::span<const std::uint8_t> block) {
    if (block.size() <= sizeof kExifHeader ||
        std::memcmp(block.data(), kExifHeader, sizeof kExifHeader) != 0)
        return false;
    Exiv2::ExifParser::decode(exif, block.data() + sizeof kExifHeader,
                              uint32_t(block.size() - sizeof kExifHeader));
    return true;
}

// A WebP file whose header does not announce an EXIF chunk has none, even
// where one follows: its writer no longer vouches for it.
bool AnnouncedExif(ReadableFile& file, int type) {
    if (type != Exiv2::ImageType::webp) return true;
    std::uint8_t head[21];
    return file.ReadAt(0, head, sizeof head) == sizeof head &&
           std::memcmp(head + 12, "VP8X", 4) == 0 && (head[20] & 0x08) != 0;
}

void ReadFacts(ReadOnlyIo* io, int type, PictureFacts& facts) {
    const auto image = Exiv2::ImageFactory::open(Exiv2::BasicIo::AutoPtr(io));
    if (!image.get() || image->imageType() != type) return;
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    if (!AnnouncedExif(io->file(), type)) exif.clear();
    if (exif.empty() && type == Exiv2::ImageType::bmff)
        if (const auto block = heifExifBlock(io->file(), io->size())) DecodeExifBlock(exif, *block);
    facts.date = DateOf(exif);
    facts.position = PositionOf(exif);
    facts.description = DescriptionOf(*image);
}

// The library's type for a file of this name (or extension), none where
// its format keeps no metadata the captions show.
int TypeOfName(std::string_view name) {
    const PictureFormat* format = PictureFormats::find(PictureFormats::extensionOf(name));
    return format ? ExivTypeOf(format->name) : Exiv2::ImageType::none;
}

// A file already in memory, as a picture helper holds it.
class BytesFile final : public ReadableFile {
  public:
    explicit BytesFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t size) override {
        if (offset >= bytes_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(size, bytes_.size() - std::size_t(offset));
        std::memcpy(to, bytes_.data() + offset, n);
        return n;
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

void ReadFactsSafely(std::unique_ptr<ReadableFile> file, std::uint64_t size, int type,
                     PictureFacts& facts) {
    try {
        ReadFacts(new ReadOnlyIo(std::move(file), size), type, facts);
    } catch (...) {
        // A damaged or hostile file: what it gave so far, nothing more.
    }
}

} // namespace

std::optional<DateTaken> exifDateTaken(std::span<const std::uint8_t> file) {
    SetUpOnce();
    try {
        if (Exiv2::ExifData exif; DecodeExifBlock(exif, file)) return DateOf(exif);
        if (file.empty()) return std::nullopt;
        const auto image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        return DateOf(image->exifData());
    } catch (...) {
        return std::nullopt; // a damaged block has no date
    }
}

PictureFacts readPictureFacts(const std::string& path) {
    PictureFacts facts;
    const int type = TypeOfName(path);
    if (type != Exiv2::ImageType::none && AskablePath(path)) {
        if (PictureHelpers* helpers = InstalledPictureHelpers()) {
            facts = helpers->ReadFacts(path);
        } else {
            SetUpOnce();
            const FileStatus st = InstalledFileSystem().Status(path);
            // Never a pipe named like a photo: it must not stop the start-up.
            std::unique_ptr<ReadableFile> file = st.kind == FileStatus::Kind::File && st.size > 0
                                                     ? InstalledFileSystem().OpenRegular(path)
                                                     : nullptr;
            if (file) ReadFactsSafely(std::move(file), std::uint64_t(st.size), type, facts);
        }
    }
    if (!facts.date) facts.date = fileModifiedDate(path);
    return facts;
}

PictureFacts readPictureFactsBytes(std::span<const std::uint8_t> file, std::string_view extension) {
    PictureFacts facts;
    const int type = TypeOfName(extension);
    if (type != Exiv2::ImageType::none && !file.empty()) {
        SetUpOnce();
        ReadFactsSafely(std::make_unique<BytesFile>(file), file.size(), type, facts);
    }
    return facts;
}

std::optional<DateTaken> pictureDateTaken(const std::string& path) {
    return readPictureFacts(path).date;
}

} // namespace orvel
