#include "imaging/gif_image.h"
#include "imaging/jpeg_image.h"
#include "imaging/picture.h"
#include "os/library_output.h"
#include "support/fuzz_seeds.h"
#include "support/picture_files.h"
#include "support/sdl_pictures_platform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <array>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace orvel {
namespace {

using test::Bytes;

Bytes truncated(Bytes b, std::size_t keep) {
    b.resize(std::min(b.size(), keep));
    return b;
}

Bytes encodePng(const Bitmap& b) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, b.width(), b.height(), 24, SDL_PIXELFORMAT_BGR24);
    for (int y = 0; y < b.height(); ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, b.row(y), b.width() * 3);
    Bytes out(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    IMG_SavePNG_RW(s, rw, 0);
    out.resize(std::size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

class PictureDecoding : public ::testing::Test {
  protected:
    test::SdlPicturesPlatform platform;
    ScopedPlatform installed{platform};
    test::TempFolder folder;
};

TEST_F(PictureDecoding, JpegDecodesToBgrRows) {
    const Bitmap original(16, 8, rgb(200, 40, 10));
    TJPEGImage jpeg;
    ASSERT_EQ(jpeg.loadFromFile(folder.write("a.jpg", test::encodeJpeg(original))),
              LoadError::None);
    Bitmap out;
    jpeg.assignTo(out);
    ASSERT_EQ(out.width(), 16);
    ASSERT_EQ(out.height(), 8);
    const TColor c = out.pixel(5, 5);
    EXPECT_NEAR(redOf(c), 200, 4);
    EXPECT_NEAR(greenOf(c), 40, 4);
    EXPECT_NEAR(blueOf(c), 10, 4);
}

// A CMYK JPEG with an Adobe marker (samples stored inverted), every pixel
// holding the given samples.
Bytes encodeCmykJpeg(int w, int h, std::array<std::uint8_t, 4> cmyk) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < w; ++x)
        row.insert(row.end(), cmyk.begin(), cmyk.end());
    return test::encodeJpegRows(w, h, 4, JCS_CMYK, [&](int) { return row.data(); });
}

TEST_F(PictureDecoding, CmykJpegBecomesBgr) {
    TJPEGImage jpeg;
    const Bytes file = encodeCmykJpeg(16, 8, {255, 0, 0, 255}); // no magenta, yellow or black
    ASSERT_EQ(jpeg.loadFromMemory(file.data(), file.size()), LoadError::None);
    const TColor c = jpeg.bitmap().pixel(3, 3);
    EXPECT_NEAR(redOf(c), 255, 4);
    EXPECT_NEAR(greenOf(c), 0, 4);
    EXPECT_NEAR(blueOf(c), 0, 4);
}

TEST_F(PictureDecoding, GifTakesTheFirstImageOnItsLogicalScreen) {
    test::GifLayout layout;
    layout.width = 6;
    layout.height = 10;
    layout.left = 1;
    layout.top = 1;
    layout.imageW = 4;
    layout.imageH = 9;
    layout.background = 3; // red
    layout.transparent = 0;
    layout.interlace = true;
    layout.frames = 2;
    TGIFImage gif;
    ASSERT_EQ(gif.loadFromMemory(test::encodeGif(layout).data(), test::encodeGif(layout).size()),
              LoadError::None);
    const Bitmap& b = gif.bitmap();
    ASSERT_EQ(b.width(), 6);
    ASSERT_EQ(b.height(), 10);
    const TColor palette[] = {0, rgb(0, 0, 255), rgb(0, 255, 0), rgb(255, 0, 0)};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inImage = x >= 1 && x < 5 && y >= 1;
            const int index = inImage ? (x - 1 + y - 1) % 4 : 0; // first frame only
            const TColor expected = !inImage || index == 0 ? palette[3] : palette[index];
            EXPECT_EQ(b.pixel(x, y), expected) << x << "," << y;
        }
}

TEST_F(PictureDecoding, ContainerLoadsByRegisteredFormat) {
    const Bitmap original = test::gradient(5, 3);
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    ASSERT_EQ(picture.loadFromFile(folder.write("a.bmp", test::encodeBmp(original))),
              LoadError::None);
    ASSERT_TRUE(picture.holdsBitmap());
    EXPECT_EQ(picture.bitmap(), original);
    ASSERT_EQ(picture.loadFromFile(folder.write("b.PNG", encodePng(original))), LoadError::None);
    EXPECT_EQ(picture.bitmap(), original);
    EXPECT_EQ(changes, 2);

    ASSERT_EQ(picture.loadFromFile(folder.write("c.ico", test::encodeIcon(8, 8))), LoadError::None);
    ASSERT_FALSE(picture.holdsBitmap()); // transparency is kept until flattened
    Bitmap over(8, 8, rgb(0, 255, 0));
    picture.graphic()->drawOnto(over, 0, 0);
    EXPECT_EQ(over.pixel(1, 4), rgb(0, 0, 255));
    EXPECT_EQ(over.pixel(6, 4), rgb(0, 255, 0));
}

TEST_F(PictureDecoding, BadFilesAreRefusedAndLeaveThePictureAlone) {
    const Bitmap original = test::gradient(64, 48);
    const Bytes jpeg = test::encodeJpeg(original);
    test::GifLayout bigGif;
    bigGif.width = bigGif.height = 65000;
    const Bytes png = encodePng(original);
    Bytes giantPng = png;
    giantPng[16] = giantPng[20] = 0x00;
    giantPng[17] = giantPng[21] = 0x01; // 65536 x 65536 in the header
    Bytes giantBmp = test::encodeBmp(original);
    giantBmp[20] = giantBmp[24] = 0x01; // width and height 65536 + ...
    struct Case {
        const char* name;
        Bytes content;
        LoadError error;
    };
    const Case cases[] = {
        {"empty.jpg", {}, LoadError::Corrupt},
        {"header-only.jpg", truncated(jpeg, 200), LoadError::Corrupt},
        {"giant.jpg", test::withJpegSize(jpeg, 65000, 65000), LoadError::TooLarge},
        {"text.jpg", Bytes{'h', 'e', 'l', 'l', 'o'}, LoadError::Corrupt},
        {"png-inside.jpg", png, LoadError::Corrupt},
        {"empty.gif", {}, LoadError::Corrupt},
        {"short.gif", truncated(test::encodeGif({}), 30), LoadError::Corrupt},
        {"giant.gif", test::encodeGif(bigGif), LoadError::TooLarge},
        {"jpeg-inside.gif", jpeg, LoadError::UnknownFormat},
        {"short.png", truncated(png, 8 + 25 + 8 + 2), LoadError::Corrupt}, // no row of data
        {"giant.png", giantPng, LoadError::TooLarge},
        {"jpeg-inside.png", jpeg, LoadError::UnknownFormat},
        {"png-inside.bmp", png, LoadError::UnknownFormat},
        {"giant.bmp", giantBmp, LoadError::TooLarge},
        {"short.bmp", truncated(test::encodeBmp(original), 60), LoadError::Corrupt},
        {"short.ico", truncated(test::encodeIcon(16, 16), 30), LoadError::UnknownFormat},
        {"picture.jpe", jpeg, LoadError::UnknownFormat},
        {"no-extension", png, LoadError::UnknownFormat},
    };
    for (const Case& c : cases) {
        TPicture picture;
        picture.setBitmap(Bitmap(2, 2, rgb(1, 2, 3)));
        const std::string path = folder.write(c.name, c.content);
        LoadError error;
        const std::string ext = PictureFormats::extensionOf(c.name);
        if (ext == ".JPG") {
            error = TJPEGImage().loadFromFile(path);
        } else if (ext == ".GIF") {
            error = TGIFImage().loadFromFile(path);
        } else {
            error = picture.loadFromFile(path);
        }
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(picture.bitmap(), Bitmap(2, 2, rgb(1, 2, 3))) << c.name;
    }
    TPicture picture;
    EXPECT_EQ(picture.loadFromFile(folder.path()), LoadError::CannotOpen);
    EXPECT_EQ(picture.loadFromFile(folder.file("missing.bmp")), LoadError::CannotOpen);
    EXPECT_FALSE(picture.hasGraphic());
}

// The reference decoder's picture of a JPEG file, as 0xRRGGBB rows; empty
// when it refuses the file or is missing.
std::vector<std::vector<TColor>> ReferenceJpeg(const std::string& path) {
    const std::string command = "djpeg -ppm '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string ppm;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        ppm.append(buffer, n);
    pclose(pipe);
    // "P6 <width> <height> 255", one white-space byte, then the RGB samples.
    std::istringstream in(ppm);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    const std::size_t start = std::size_t(in.tellg());
    if (!in || magic != "P6" || depth != 255 ||
        ppm.size() - start != std::size_t(width) * std::size_t(height) * 3)
        return {};
    std::vector<std::vector<TColor>> rows(static_cast<std::size_t>(height));
    const auto* sample = reinterpret_cast<const unsigned char*>(ppm.data() + start);
    for (auto& row : rows)
        for (int x = 0; x < width; ++x, sample += 3)
            row.push_back(rgb(sample[0], sample[1], sample[2]));
    return rows;
}

// A photograph cut short by a failed copy, or damaged part-way, shows as the
// reference decoder shows it: what arrived, and grey where data is missing.
TEST_F(PictureDecoding, DamagedJpegsShowAsTheReferenceDecoderShowsThem) {
    const Bytes jpeg = test::encodeJpeg(test::gradient(64, 48));
    Bytes damaged = jpeg;
    damaged[damaged.size() * 2 / 3] ^= 0x5A; // inside the scan, not a marker
    const struct {
        const char* name;
        Bytes content;
    } cases[] = {{"cut.jpg", truncated(jpeg, jpeg.size() / 2)}, {"damaged.jpg", damaged}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(c.name, c.content);
        const auto expected = ReferenceJpeg(path);
        ASSERT_FALSE(expected.empty())
            << "djpeg refused the file or is missing (scripts/setup.sh installs it)";
        TJPEGImage image;
        ASSERT_EQ(image.loadFromFile(path), LoadError::None);
        ASSERT_EQ(image.bitmap().width(), int(expected.front().size()));
        ASSERT_EQ(image.bitmap().height(), int(expected.size()));
        int differing = 0;
        for (int y = 0; y < image.bitmap().height(); ++y)
            for (int x = 0; x < image.bitmap().width(); ++x)
                differing += image.bitmap().pixel(x, y) != expected[y][x];
        EXPECT_EQ(differing, 0);
    }
}

// The error of `decode`, run on a thread of its own, or nothing when it has
// not returned after 10 s: a guard against a decoder that never returns (its
// thread is then left behind), not a measure of speed.
std::optional<LoadError> errorUnlessStuck(std::function<LoadError()> decode) {
    auto done = std::make_shared<std::promise<LoadError>>();
    std::future<LoadError> error = done->get_future();
    std::thread([done, decode = std::move(decode)] { done->set_value(decode()); }).detach();
    if (error.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return {};
    return error.get();
}

// PNG files that end where their decoder reads on. The first is the one that
// froze the show: a palette picture with neither palette nor image data,
// ending in a tRNS chunk with a wrong CRC. The PNG reader never learnt that
// the file had ended and took that chunk again and again, two warnings a turn.
TEST_F(PictureDecoding, PngThatEndsEarlyIsRefusedPromptly) {
    const Bytes palette = test::pngStart(15, 14, 3);
    const Bytes unknown = test::pngChunk("vLTE", Bytes(48, 7));
    const Bytes iend = test::pngChunk("IEND", {});
    const Bytes cases[] = {
        test::joined({palette, unknown, test::pngChunk("tRNS", Bytes(16), true)}),
        // the tRNS chunk claims IEND and more
        test::joined({palette, unknown, test::pngChunk("tRNS", Bytes(16), true, 60), iend}),
        // whole up to its image data, which is cut short
        test::joined({test::pngStart(15, 14, 2), test::pngChunk("IDAT", Bytes(8), false, 600)}),
    };
    for (const Bytes& file : cases) {
        // Through the format table as the show loads it ...
        EXPECT_EQ(
            errorUnlessStuck([file] { return PictureFormats::decodeBytes(file, ".PNG").error; }),
            LoadError::Corrupt);
        // ... and straight to the container, past the table's check of chunks.
        EXPECT_EQ(errorUnlessStuck([file] { return decodeWithSdlImage(file, "PNG").error; }),
                  LoadError::Corrupt);
    }
}

// The standard error descriptor sent to a file while one lives.
class StandardErrorToFile {
  public:
    explicit StandardErrorToFile(const std::string& path) : saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StandardErrorToFile() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

  private:
    int saved_;
};

// A valid PNG whose every added chunk makes the PNG reader warn, decoded on
// several threads at once: what reaches the standard error stays within the
// budget, and text printed after the decodes passes as before.
TEST_F(PictureDecoding, LibraryWarningsAreHeldToTheirBudget) {
    const Bitmap original = test::gradient(4, 3);
    const Bytes png = encodePng(original);
    constexpr std::size_t kHeader = 8 + 25; // signature and IHDR
    Bytes noisy(png.begin(), png.begin() + kHeader);
    for (int i = 0; i < 3 * kLibraryOutputLines; ++i) {
        const Bytes comment = test::pngChunk("tEXt", {'a', 0, 'b'}, true);
        noisy.insert(noisy.end(), comment.begin(), comment.end());
    }
    noisy.insert(noisy.end(), png.begin() + kHeader, png.end());

    const std::string log = folder.file("errors.txt");
    {
        const StandardErrorToFile capture(log);
        std::vector<std::thread> decoders;
        std::atomic<int> decoded{0};
        for (int i = 0; i < 4; ++i)
            decoders.emplace_back([&] {
                const DecodeResult result = PictureFormats::decodeBytes(noisy, ".PNG");
                decoded += result.graphic && result.graphic->width() == 4;
            });
        for (std::thread& decoder : decoders)
            decoder.join();
        EXPECT_EQ(decoded, 4);
        std::fputs("printed after the decodes\n", stderr);
    }
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_LE(lines.size(), std::size_t(kLibraryOutputLines + 2)); // the budget, its note, ours
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "printed after the decodes");
}

// A clean aperture crops the picture where the encoder was told to. The
// reference decoder ignores the aperture, so the cropped picture must be that
// part of its whole picture.
TEST_F(PictureDecoding, AvifCleanApertureCropsThePicture) {
    const std::string source = folder.write("source.png", encodePng(test::gradient(64, 48)));
    const std::string cropped = folder.file("cropped.avif"), whole = folder.file("whole.png");
    ASSERT_EQ(std::system(("avifenc -s 10 --crop 8,8,32,24 '" + source + "' '" + cropped +
                           "' >/dev/null 2>&1 && avifdec '" + cropped + "' '" + whole +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0)
        << "avifenc and avifdec are missing (scripts/setup.sh installs them)";
    TPicture reference;
    ASSERT_EQ(reference.loadFromFile(whole), LoadError::None);
    ASSERT_EQ(reference.width(), 64);
    std::ifstream in(cropped, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const DecodeResult result = PictureFormats::decodeBytes(bytes, ".AVIF", DecodeRequest{});
    ASSERT_EQ(result.error, LoadError::None);
    ASSERT_EQ(result.graphic->width(), 32);
    ASSERT_EQ(result.graphic->height(), 24);
    Bitmap ours(32, 24), expected(32, 24);
    result.graphic->drawOnto(ours, 0, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            expected.setPixel(x, y, reference.bitmap().pixel(8 + x, 8 + y));
    EXPECT_EQ(ours, expected);
}

// Every turn and mirror an AVIF file can carry shows as a decoder that applies
// them itself (ImageMagick through libheif) shows it. The two convert colours
// a little differently, so a pixel may differ by a few steps; a wrong turn or
// mirror moves the gradient by far more.
TEST_F(PictureDecoding, AvifTurnsAndMirrorsShowAsAnotherDecoderShowsThem) {
    Bitmap smooth(48, 32); // no wrap-around edges, where the two decoders part most
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            smooth.setPixel(
                x, y, rgb(std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t((x + y) * 3)));
    const std::string source = folder.write("source.png", encodePng(smooth));
    for (const char* transform : {"--irot 1", "--irot 2", "--irot 3", "--imir 0", "--imir 1",
                                  "--irot 1 --imir 0", "--irot 1 --imir 1", "--irot 3 --imir 0"}) {
        SCOPED_TRACE(transform);
        const std::string avif = folder.file("turned.avif"), ppm = folder.file("reference.ppm");
        ASSERT_EQ(std::system(("avifenc -l -s 10 " + std::string(transform) + " '" + source +
                               "' '" + avif + "' >/dev/null 2>&1 && convert '" + avif + "' '" +
                               ppm + "' >/dev/null 2>&1")
                                  .c_str()),
                  0)
            << "avifenc or ImageMagick is missing (scripts/setup.sh installs them)";
        std::ifstream reference(ppm, std::ios::binary);
        std::string magic;
        int width = 0, height = 0, depth = 0;
        reference >> magic >> width >> height >> depth;
        reference.get();
        ASSERT_EQ(magic, "P6");
        std::ifstream in(avif, std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        DecodeRequest request;
        request.upright = true;
        const DecodeResult result = PictureFormats::decodeBytes(bytes, ".AVIF", request);
        ASSERT_EQ(result.error, LoadError::None);
        ASSERT_EQ(result.graphic->width(), width);
        ASSERT_EQ(result.graphic->height(), height);
        Bitmap ours(width, height);
        result.graphic->drawOnto(ours, 0, 0);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char rgbBytes[3];
                reference.read(reinterpret_cast<char*>(rgbBytes), 3);
                const TColor c = ours.pixel(x, y);
                const auto far = [](int a, int b) { return std::abs(a - b) > 8; };
                differing += far(redOf(c), rgbBytes[0]) || far(greenOf(c), rgbBytes[1]) ||
                             far(blueOf(c), rgbBytes[2]);
            }
        EXPECT_EQ(differing, 0);
    }
}

// Each row decodes files of its own format and refuses the others, whatever
// extension of the row they arrive under.
TEST_F(PictureDecoding, EachFormatRowDecodesItsOwnFormatOnly) {
    const Bitmap original = test::gradient(8, 6);
    const struct {
        std::string_view format;
        Bytes file;
    } samples[] = {
        {"JPEG", test::encodeJpeg(original)}, {"GIF", test::encodeGif({})},
        {"BMP", test::encodeBmp(original)},   {"PNG", encodePng(original)},
        {"ICO", test::encodeIcon(8, 8)},
    };
    int checked = 0;
    for (const PictureFormat& row : PictureFormats::all()) {
        if (row.name == "TGA") continue; // no signature: other content is not refused up front
        for (std::string_view extension : row.extensions) {
            if (extension.empty()) continue;
            EXPECT_EQ(PictureFormats::find(extension), &row) << extension;
            for (const auto& sample : samples) {
                const DecodeResult result = PictureFormats::decodeBytes(sample.file, extension);
                const bool own = sample.format == row.name;
                EXPECT_EQ(result.error == LoadError::None, own) << sample.format << extension;
                EXPECT_EQ(result.graphic != nullptr, own) << sample.format << extension;
                checked += own;
            }
        }
    }
    EXPECT_EQ(checked, 7); // .JPG .JPEG .GIF .BMP .DIB .PNG .ICO
}

using test::isobmff;

TEST(PictureFormats, DamagedHeicAndAvifAreRefusedBeforeOrByTheirDecoders) {
    const struct {
        const char* extension;
        Bytes file;
        LoadError error;
    } cases[] = {
        {".HEIC", isobmff("heic", 70000, 70000), LoadError::TooLarge},
        {".HEIC", isobmff("heic", 64, 48), LoadError::Corrupt},
        {".HEIC", isobmff("avif", 64, 48), LoadError::UnknownFormat}, // AVIF named .heic
        {".HEIC", Bytes{'h', 'e', 'l', 'l', 'o'}, LoadError::UnknownFormat},
        {".AVIF", isobmff("avif", 70000, 70000), LoadError::TooLarge},
        {".AVIF", isobmff("avif", 64, 48), LoadError::Corrupt},
        {".AVIF", isobmff("heic", 64, 48), LoadError::UnknownFormat},
        {".AVIF", {}, LoadError::UnknownFormat},
    };
    for (const auto& c : cases) {
        const DecodeResult result = PictureFormats::decodeBytes(c.file, c.extension);
        EXPECT_EQ(result.error, c.error) << c.extension << " " << c.file.size();
        EXPECT_EQ(result.graphic, nullptr);
    }
}

// The colours at the centres of a picture's quarters, as letters: the
// quartered seeds are red, blue / green, white as stored, so each of the
// eight orientations gives its own string.
std::string quarters(const Graphic& graphic) {
    Bitmap out(graphic.width(), graphic.height());
    graphic.drawOnto(out, 0, 0);
    std::string letters;
    for (const auto& [fx, fy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
        const TColor c = out.pixel(out.width() * fx / 4, out.height() * fy / 4);
        const bool r = redOf(c) > 128, g = greenOf(c) > 128, b = blueOf(c) > 128;
        letters += r && g && b ? 'W' : r ? 'R' : g ? 'G' : b ? 'B' : '?';
    }
    return letters;
}

TEST(PictureFormats, RealHeicAndAvifFilesDecodeUpright) {
    const struct {
        const char* seed;
        const char* extension;
        bool upright;
        int width, height, orientation;
        const char* quarters;
    } cases[] = {
        {"avif-16x16", ".AVIF", true, 16, 16, 1, "RRRR"},
        // HEIF pictures come out of their decoder already turned (a quarter
        // turn clockwise here), whatever the request.
        {"heic-64x32-orientation6", ".HEIC", true, 32, 64, 1, "GRWB"},
        {"heic-64x32-orientation6", ".HEIC", false, 32, 64, 1, "GRWB"},
        // AVIF's quarter turn anticlockwise and top-bottom mirror: transposed.
        {"avif-64x32-orientation5", ".AVIF", true, 32, 64, 5, "RGBW"},
        {"avif-64x32-orientation5", ".AVIF", false, 64, 32, 5, "RBGW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.seed) + (c.upright ? " upright" : " as stored"));
        DecodeRequest request;
        request.upright = c.upright;
        const DecodeResult result =
            PictureFormats::decodeBytes(test::fuzzSeed(c.seed), c.extension, request);
        ASSERT_EQ(result.error, LoadError::None);
        EXPECT_EQ(result.graphic->width(), c.width);
        EXPECT_EQ(result.graphic->height(), c.height);
        EXPECT_EQ(int(result.metadata.orientation), c.orientation);
        EXPECT_EQ(quarters(*result.graphic), c.quarters);
    }
}

TEST(PictureFormats, ExtensionIsTheUpperCasedTailOfTheFileName) {
    EXPECT_EQ(PictureFormats::extensionOf("a/b/Photo.JpEg"), ".JPEG");
    EXPECT_EQ(PictureFormats::extensionOf("C:\\pics.d\\photo"), "");
    EXPECT_EQ(PictureFormats::extensionOf("dir.x/photo"), "");
    EXPECT_EQ(PictureFormats::extensionOf("photo.tar.gif"), ".GIF");
}

} // namespace
} // namespace orvel
