// Any bytes as a picture file: the first byte picks the format, the next six
// the control and composition switches, the rest is the file. Decoding
// refuses bad data, composition handles whatever size comes out, and
// nothing crashes, hangs or runs past the picture budget. Formats that carry
// EXIF beside their pixels also give their date taken.

#include "imaging/date_taken.h"
#include "imaging/declared_size.h"
#include "imaging/gif_image.h"
#include "imaging/jpeg_image.h"
#include "imaging/picture_formats.h"
#include "support/memory_file_system.h"
#include "transitions/orvelscreen.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// New rows go last, so that the seeds keep their formats.
constexpr std::string_view kHeaderFormats[] = {".BMP", ".PNG",  ".ICO",  ".CUR",  ".TGA",
                                               ".PCX", ".WEBP", ".HEIC", ".AVIF", ".TIF"};
constexpr std::string_view kDatedFormats[] = {".PNG", ".WEBP", ".HEIC", ".AVIF", ".TIF"};

// Keeps a single run fast: a picture this large is decoded but not composed.
constexpr long long kComposeLimit = 4096LL * 4096;

void compose(orvel::Bitmap picture, const std::uint8_t* knobs) {
    using namespace orvel;
    TOrvelscreen screen(nullptr);
    screen.SetAutoSize(false);
    screen.SetBounds(0, 0, 1 + knobs[0] % 200, 1 + knobs[1] % 200);
    screen.FitPicture = knobs[2] & 1;
    screen.EnlargePicture = knobs[2] & 2;
    screen.RandomPlacement = knobs[2] & 4;
    screen.PreviewMode = knobs[2] & 8;
    screen.CaptionText = (knobs[2] & 16) ? "Caption" : "";
    screen.CaptionPosition = TCaptionPosition(knobs[3] % 8);
    screen.CaptionX = std::int8_t(knobs[4]) * 16;
    screen.CaptionY = std::int8_t(knobs[5]) * 16;
    // The steps after the decode, then the component's composing (placement,
    // caption, border), as for a PNG file.
    screen.TakePreparedPicture(PrepareDecoded(std::make_unique<BitmapGraphic>(std::move(picture)),
                                              screen.PictureRequestFor("f.png")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    if (size < 7) return 0;
    const std::uint8_t selector = data[0];
    const std::uint8_t* knobs = data + 1;
    const std::uint8_t* file = data + 7;
    const std::size_t fileSize = size - 7;
    Bitmap picture;
    switch (selector % 3) {
    case 0: {
        TJPEGImage jpeg;
        if (jpeg.loadFromMemory(file, fileSize) != LoadError::None) return 0;
        jpeg.assignTo(picture);
        break;
    }
    case 1: {
        TGIFImage gif;
        if (gif.loadFromMemory(file, fileSize) != LoadError::None) return 0;
        gif.assignTo(picture);
        break;
    }
    default: {
        const std::string_view ext = kHeaderFormats[(selector / 3) % std::size(kHeaderFormats)];
        if (std::ranges::find(kDatedFormats, ext) != std::end(kDatedFormats)) {
            // The date taken, which walks the file's own structure, from a
            // file held in memory.
            static MemoryFileSystem files;
            static const ScopedFileSystem installed(files);
            const std::string path = "/photo" + std::string(ext);
            files.PutFile(path, std::string(reinterpret_cast<const char*>(file), fileSize));
            (void)pictureDateTaken(path);
        }
        if (ext != ".HEIC" && ext != ".AVIF") {
            (void)checkDeclaredSize(ext, {file, fileSize});
            return 0;
        }
        // Formats the platform core decodes itself: the whole road, from the
        // header check through the decoder to the upright picture.
        DecodeRequest upright;
        upright.upright = true;
        const DecodeResult decoded = PictureFormats::decodeBytes({file, fileSize}, ext, upright);
        if (!decoded.graphic || decoded.graphic->empty()) return 0;
        if ((long long)decoded.graphic->width() * decoded.graphic->height() > kComposeLimit)
            return 0;
        picture = Bitmap(decoded.graphic->width(), decoded.graphic->height());
        decoded.graphic->drawOnto(picture, 0, 0);
        break;
    }
    }
    if (picture.empty() || (long long)picture.width() * picture.height() > kComposeLimit) return 0;
    compose(std::move(picture), knobs);
    return 0;
}
