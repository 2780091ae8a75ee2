#include "imaging/picture_formats.h"

#include "gfx/orientation.h"
#include "imaging/avif_image.h"
#include "imaging/declared_size.h"
#include "imaging/decoded_image.h"
#include "imaging/exif_orientation.h"
#include "imaging/gif_image.h"
#include "imaging/heif_image.h"
#include "imaging/jpeg_image.h"
#include "imaging/png_chunks.h"
#include "imaging/png_image.h"
#include "imaging/tiff_image.h"
#include "os/library_output.h"
#include "os/paths.h"

#include <atomic>
#include <cctype>

namespace orvel {

DecodeResult PictureContainer::DecodeContainer(FileBytes, std::string_view) {
    return {nullptr, LoadError::UnknownFormat};
}

namespace {

// Read by picture workers, written only before they exist.
std::atomic<PictureContainer*> installedContainer{nullptr};

// A decoder of ours that fills a bitmap from memory.
DecodeResult decodeToBitmap(DecodedImage& image, FileBytes file) {
    const LoadError error = image.loadFromMemory(file.data(), file.size());
    if (error != LoadError::None) return {nullptr, error};
    Bitmap decoded;
    image.assignTo(decoded);
    return {std::make_unique<BitmapGraphic>(std::move(decoded))};
}

DecodeResult decodeJpeg(FileBytes file, const PictureFormat&, const DecodeRequest& request) {
    TJPEGImage jpeg;
    jpeg.WantedSize = request.wanted;
    DecodeResult result = decodeToBitmap(jpeg, file);
    result.stored = jpeg.StoredSize();
    return result;
}

DecodeResult decodeJpegFile(const std::string& path, const PictureFormat&,
                            const DecodeRequest& request) {
    TJPEGImage jpeg;
    jpeg.WantedSize = request.wanted;
    const LoadError error = jpeg.loadFromFile(path);
    if (error != LoadError::None) return {nullptr, error};
    Bitmap decoded;
    jpeg.assignTo(decoded);
    DecodeResult result{std::make_unique<BitmapGraphic>(std::move(decoded))};
    result.stored = jpeg.StoredSize();
    return result;
}

DecodeResult decodeGif(FileBytes file, const PictureFormat&, const DecodeRequest&) {
    TGIFImage gif;
    return decodeToBitmap(gif, file);
}

DecodeResult decodeInContainer(FileBytes file, const PictureFormat& format, const DecodeRequest&) {
    PictureContainer* container = installedContainer.load();
    if (!container) return {nullptr, LoadError::UnknownFormat};
    return container->DecodeContainer(file, format.name);
}

// A PNG without the chunks its pixels need is refused before the decoder
// sees it, so that no decoder reads such a file on to its end and past it.
DecodeResult decodeCheckedPng(FileBytes file, const PictureFormat& format,
                              const DecodeRequest& request) {
    if (!pngHoldsPicture(file)) return {nullptr, LoadError::Corrupt};
    return decodePng(file, format, request);
}

using O = OrientationSource;
constexpr auto kJpeg = decodeJpeg;
constexpr auto kGif = decodeGif;
constexpr auto kContainer = decodeInContainer;

// JPEG, GIF and BMP are shown as decoded; every other format is flattened.
// Folder entries pick up ".jpg", ".gif" and ".bmp" files, in that order.
constexpr PictureFormat kFormats[] = {
    // name, extensions, decoder, file decoder, declared size, flattened, orientation, folder mask
    {"JPEG", {".JPG", ".JPEG"}, kJpeg, decodeJpegFile, nullptr, false, O::Exif, "*.jpg"},
    {"GIF", {".GIF"}, kGif, nullptr, nullptr, false, O::None, "*.gif"},
    {"BMP", {".BMP"}, kContainer, nullptr, HeaderSize::bmp, false, O::None, "*.bmp"},
    {"BMP", {".DIB"}, kContainer, nullptr, HeaderSize::bmp, true, O::None, ""},
    {"ICO", {".ICO"}, kContainer, nullptr, HeaderSize::icon, true, O::None, ""},
    {"CUR", {".CUR"}, kContainer, nullptr, HeaderSize::cursor, true, O::None, ""},
    {"PNG", {".PNG"}, decodeCheckedPng, nullptr, HeaderSize::png, true, O::None, ""},
    {"TGA", {".TGA"}, kContainer, nullptr, HeaderSize::tga, true, O::None, ""},
    {"PCX", {".PCX"}, kContainer, nullptr, HeaderSize::pcx, true, O::None, ""},
    {"WEBP", {".WEBP"}, kContainer, nullptr, HeaderSize::webp, true, O::None, ""},
    {"TIF", {".TIF", ".TIFF"}, decodeTiff, nullptr, HeaderSize::tiff, true, O::None, ""},
    {"HEIF", {".HEIC", ".HEIF"}, decodeHeif, nullptr, HeaderSize::heif, true, O::Applied, ""},
    {"AVIF", {".AVIF"}, decodeAvif, nullptr, HeaderSize::avif, true, O::Decoder, ""},
};

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Fills in the stored size and, when asked, turns the picture upright.
DecodeResult upright(DecodeResult result, bool turn) {
    if (!result.graphic) return result;
    if (result.stored.cx <= 0 || result.stored.cy <= 0)
        result.stored = {result.graphic->width(), result.graphic->height()};
    const Orientation orientation = result.metadata.orientation;
    if (!turn || orientation == Orientation::Upright) return result;
    result.graphic = result.graphic->oriented(orientation);
    if (orientationSwapsAxes(orientation)) result.stored = {result.stored.cy, result.stored.cx};
    return result;
}

// The steps around a row's decoder: the declared size checked on `file`
// (the whole file, or its head for a streaming decoder), the orientation read
// before decoding so a reduced decode can be chosen for the upright picture,
// then `decode`, what its libraries print held to their budget, and the turn.
template <class Decode>
DecodeResult decodeAs(const PictureFormat& format, FileBytes file, const DecodeRequest& request,
                      Decode&& decode) {
    if (format.declaredSize) {
        const std::optional<TSize> size = format.declaredSize(file);
        if (!size) return {nullptr, LoadError::UnknownFormat};
        if (!pictureSizeAllowed(size->cx, size->cy)) return {nullptr, LoadError::TooLarge};
    }
    const Orientation orientation = format.orientation == OrientationSource::Exif
                                        ? exifOrientation(file)
                                        : Orientation::Upright;
    DecodeRequest forDecoder = request;
    if (request.upright && orientationSwapsAxes(orientation) && request.wanted)
        forDecoder.wanted = [&request](TSize stored) {
            const TSize upright = request.wanted({stored.cy, stored.cx});
            return TSize{upright.cy, upright.cx};
        };
    DecodeResult result = [&] {
        const LibraryOutputBudget budget;
        return decode(forDecoder);
    }();
    if (result.error == LoadError::None && !result.graphic) result.error = LoadError::Corrupt;
    if (result.error != LoadError::None) return {nullptr, result.error};
    if (format.orientation == OrientationSource::Exif) result.metadata.orientation = orientation;
    return upright(std::move(result), request.upright);
}

} // namespace

namespace PictureFormats {

PictureContainer* InstallContainer(PictureContainer* container) {
    return installedContainer.exchange(container);
}

std::span<const PictureFormat> all() {
    return kFormats;
}

const PictureFormat* find(std::string_view extension) {
    for (const PictureFormat& format : kFormats)
        for (std::string_view e : format.extensions)
            if (!e.empty() && e == extension) return &format;
    return nullptr;
}

std::string extensionOf(std::string_view fileName) {
    // The extension belongs to the file-name part, after the last separator.
    const std::size_t name = fileName.find_last_of("/\\:");
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (name != std::string_view::npos && dot < name)) return {};
    return upper(fileName.substr(dot));
}

DecodeResult decodeBytes(FileBytes file, std::string_view extension, const DecodeRequest& request) {
    const PictureFormat* format = find(extension);
    if (!format) return {nullptr, LoadError::UnknownFormat};
    return decodeAs(*format, file, request,
                    [&](const DecodeRequest& r) { return format->decode(file, *format, r); });
}

DecodeResult decodeFile(const std::string& path, const DecodeRequest& request) {
    const std::string extension = extensionOf(path);
    const PictureFormat* format = find(extension);
    if (!format) {
        if (!FileExists(path)) return {nullptr, LoadError::CannotOpen};
        const PictureContainer* container = installedContainer.load();
        const FileDecoder decode = container ? container->DecoderOf(extension) : nullptr;
        if (!decode) return {nullptr, LoadError::UnknownFormat};
        return upright(decode(path), request.upright);
    }
    // A streaming decoder reads the file itself; the head holds its header
    // and its EXIF block (one segment of at most 64 KiB after the start).
    PictureMemory bytes;
    std::size_t size = 0;
    const std::size_t limit = format->decodeStream ? std::size_t(1) << 17 : kMaxPictureBytes;
    if (const LoadError error = readPictureFile(path, bytes, size, limit); error != LoadError::None)
        return {nullptr, error};
    const FileBytes file{bytes.get(), size};
    if (format->decodeStream)
        return decodeAs(*format, file, request, [&](const DecodeRequest& r) {
            return format->decodeStream(path, *format, r);
        });
    return decodeAs(*format, file, request,
                    [&](const DecodeRequest& r) { return format->decode(file, *format, r); });
}

} // namespace PictureFormats

} // namespace orvel
