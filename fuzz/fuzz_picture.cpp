// Any bytes as a picture file: the first byte picks the format, the next six
// the control and composition switches, the rest is the file. The file goes
// the decoding helper's way (PreparePictureBytes): decoding refuses bad data,
// fitting and composition handle whatever size comes out, and nothing
// crashes, hangs or runs past the picture budget. Formats that carry
// EXIF beside their pixels also give their date taken.

#include "imaging/date_taken.h"
#include "imaging/declared_size.h"
#include "imaging/picture_formats.h"
#include "imaging/prepare_picture.h"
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
// Formats decoded without the platform's container.
constexpr std::string_view kDecodedHere[] = {".JPG", ".GIF", ".HEIC", ".AVIF"};

// Keeps a single run fast: a picture this large is decoded but not composed.
constexpr long long kComposeLimit = 4096LL * 4096;

// The component set up by the switch bytes, as the show sets it up.
void configure(orvel::TOrvelscreen& screen, const std::uint8_t* knobs) {
    using namespace orvel;
    screen.SetAutoSize(false);
    screen.SetBounds(0, 0, 1 + knobs[0] % 200, 1 + knobs[1] % 200);
    screen.FitPicture = knobs[2] & 1;
    screen.EnlargePicture = knobs[2] & 2;
    screen.RandomPlacement = knobs[2] & 4;
    screen.PreviewMode = knobs[2] & 8;
    screen.CaptionText = (knobs[2] & 16) ? "Caption" : "";
    screen.FillMode = TFillMode((knobs[2] >> 5) % 3);
    screen.CaptionPosition = TCaptionPosition(knobs[3] % 8);
    screen.CaptionX = std::int8_t(knobs[4]) * 16;
    screen.CaptionY = std::int8_t(knobs[5]) * 16;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    if (size < 7) return 0;
    const std::uint8_t selector = data[0];
    const std::uint8_t* knobs = data + 1;
    const FileBytes file{data + 7, size - 7};
    const std::string_view ext = selector % 3 == 0 ? ".JPG"
                                 : selector % 3 == 1
                                     ? ".GIF"
                                     : kHeaderFormats[(selector / 3) % std::size(kHeaderFormats)];
    if (std::ranges::find(kDatedFormats, ext) != std::end(kDatedFormats)) {
        // The date taken, which walks the file's own structure, from a file
        // held in memory.
        static MemoryFileSystem files;
        static const ScopedFileSystem installed(files);
        const std::string path = "/photo" + std::string(ext);
        files.PutFile(path, std::string(reinterpret_cast<const char*>(file.data()), file.size()));
        (void)pictureDateTaken(path);
    }
    if (std::ranges::find(kDecodedHere, ext) == std::end(kDecodedHere)) {
        // The container's formats need the platform; their headers are ours.
        (void)checkDeclaredSize(ext, file);
        return 0;
    }
    // The decoding helper's road: header check, decoder, turn, fit or fill,
    // then the component's composing (placement, caption, border).
    TOrvelscreen screen(nullptr);
    configure(screen, knobs);
    PreparedPicture prepared =
        PreparePictureBytes(file, screen.PictureRequestFor("f" + std::string(ext)));
    if (!prepared.graphic ||
        (long long)prepared.graphic->width() * prepared.graphic->height() > kComposeLimit)
        return 0;
    screen.TakePreparedPicture(std::move(prepared));
    return 0;
}
