// The less common forms of BMP, TIFF, PNG and GIF files, each decoded as the
// saver decodes it and compared with what another decoder makes of the same
// file: ImageMagick for whole files, Python's imaging library for files cut
// short (ImageMagick refuses those outright).

#include "imaging/picture.h"
#include "imaging/picture_formats.h"
#include "support/picture_files.h"
#include "support/sdl_pictures_platform.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace orvel {
namespace {

using test::Bytes;

// A picture as rows of red, green, blue and alpha samples.
struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> samples;
    const std::uint8_t* at(int x, int y) const {
        return &samples[(std::size_t(y) * width + x) * 4];
    }
};

std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

// The PAM picture (8-bit grey, grey and alpha, RGB or RGBA) that `command`
// writes; empty when it writes none.
Rgba referencePam(const std::string& command) {
    const std::string pam = output(command + " 2>/dev/null");
    const std::size_t end = pam.find("ENDHDR\n");
    if (pam.rfind("P7\n", 0) != 0 || end == std::string::npos) return {};
    std::istringstream header(pam.substr(3, end - 3));
    Rgba out;
    int depth = 0, maxval = 0;
    for (std::string key, value; header >> key;) {
        if (key == "TUPLTYPE") {
            header >> value;
            continue;
        }
        int number = 0;
        header >> number;
        if (key == "WIDTH") out.width = number;
        if (key == "HEIGHT") out.height = number;
        if (key == "DEPTH") depth = number;
        if (key == "MAXVAL") maxval = number;
    }
    const std::size_t pixels = std::size_t(out.width) * std::size_t(out.height);
    const auto* in = reinterpret_cast<const std::uint8_t*>(pam.data() + end + 7);
    if (maxval != 255 || depth < 1 || depth > 4 || pam.size() - end - 7 != pixels * depth)
        return {};
    for (std::size_t i = 0; i < pixels; ++i, in += depth) {
        const bool grey = depth < 3, alpha = depth == 2 || depth == 4;
        out.samples.insert(out.samples.end(), {in[0], grey ? in[0] : in[1], grey ? in[0] : in[2],
                                               alpha ? in[depth - 1] : std::uint8_t(255)});
    }
    return out;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

Rgba imageMagick(const std::string& path, const std::string& options = "") {
    return referencePam("convert " + quoted(path) + " " + options + " -depth 8 pam:-");
}

// Python's imaging library, told to show what decoded of a file cut short;
// what is missing it leaves black.
Rgba pythonImaging(const std::string& path) {
    const char* script =
        "import sys\n"
        "from PIL import Image, ImageFile\n"
        "ImageFile.LOAD_TRUNCATED_IMAGES = True\n"
        "im = Image.open(sys.argv[1])\n"
        "im.load()\n"
        "im = im.convert('RGBA')\n"
        "out = sys.stdout.buffer\n"
        "out.write(b'P7\\nWIDTH %d\\nHEIGHT %d\\nDEPTH 4\\nMAXVAL 255\\nENDHDR\\n' % im.size)\n"
        "out.write(im.tobytes())\n";
    return referencePam("/usr/bin/python3 -c \"" + std::string(script) + "\" " + quoted(path));
}

// Our picture as RGBA: the colour where it is drawn on black, and its alpha.
Rgba ours(const Graphic& graphic) {
    Rgba out{graphic.width(), graphic.height(), {}};
    Bitmap colour(out.width, out.height, rgb(0, 0, 0));
    graphic.drawOnto(colour, 0, 0);
    const auto* alpha = dynamic_cast<const AlphaGraphic*>(&graphic);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const TColor c = colour.pixel(x, y);
            out.samples.insert(out.samples.end(),
                               {redOf(c), greenOf(c), blueOf(c),
                                alpha ? alpha->alphaAt(x, y) : std::uint8_t(255)});
        }
    return out;
}

// Pixels whose alpha, or colour drawn on black, differ by more than `tolerance`.
int differing(const Rgba& reference, const Rgba& picture, int tolerance) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t *r = reference.at(x, y), *p = picture.at(x, y);
            bool far = std::abs(r[3] - p[3]) > tolerance;
            for (int c = 0; c < 3; ++c)
                far |= std::abs(r[c] * r[3] / 255 - p[c]) > tolerance + 1;
            count += far;
        }
    return count;
}

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

void setLe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

constexpr std::size_t kFileHeader = 14;

// The same BMP with its info header cut to `size` bytes (40: the three
// colour masks then follow the header, as the format has them there).
Bytes withInfoHeader(const Bytes& bmp, std::uint32_t size) {
    const std::size_t pixels = le32(bmp, 10);
    Bytes out(bmp.begin(), bmp.begin() + kFileHeader);
    out.insert(out.end(), bmp.begin() + kFileHeader, bmp.begin() + kFileHeader + size);
    if (size == 40) out.insert(out.end(), bmp.begin() + 54, bmp.begin() + 66); // the masks
    setLe32(out, kFileHeader, size);
    setLe32(out, 10, std::uint32_t(out.size()));
    out.insert(out.end(), bmp.begin() + std::ptrdiff_t(pixels), bmp.end());
    setLe32(out, 2, std::uint32_t(out.size()));
    return out;
}

// The same BMP stored top row first, as a negative height says.
Bytes topDown(const Bytes& bmp) {
    Bytes out = bmp;
    const std::size_t pixels = le32(bmp, 10);
    const int width = int(le32(bmp, 18)), height = int(le32(bmp, 22));
    const int bits = bmp[28];
    const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(bmp.begin() + std::ptrdiff_t(pixels + stride * y), stride,
                    out.begin() + std::ptrdiff_t(pixels + stride * (height - 1 - y)));
    setLe32(out, 22, std::uint32_t(-height));
    return out;
}

// A 4-bit BMP's rows run-length coded: even rows in runs of two alternating
// colours, odd rows in literal groups, each row closed by its own code.
Bytes rle4(const Bytes& bmp) {
    const std::size_t pixels = le32(bmp, 10);
    const int width = int(le32(bmp, 18)), height = int(le32(bmp, 22));
    const std::size_t stride = (std::size_t(width) * 4 + 31) / 32 * 4;
    Bytes codes;
    for (int y = 0; y < height; ++y) {
        auto index = [&](int x) {
            return (bmp[pixels + stride * y + x / 2] >> (x % 2 ? 0 : 4)) & 15;
        };
        for (int x = 0; x < width;) {
            const int left = width - x;
            if (y % 2 == 0 || left < 3) {
                const int a = index(x), b = left > 1 ? index(x + 1) : a;
                int run = 1;
                while (run < left && index(x + run) == (run % 2 ? b : a))
                    ++run;
                codes.insert(codes.end(), {std::uint8_t(run), std::uint8_t(a << 4 | b)});
                x += run;
            } else {
                const int n = std::min(left, 4);
                int nibbles[4] = {};
                for (int i = 0; i < n; ++i)
                    nibbles[i] = index(x + i);
                codes.insert(codes.end(),
                             {0, std::uint8_t(n), std::uint8_t(nibbles[0] << 4 | nibbles[1]),
                              std::uint8_t(nibbles[2] << 4 | nibbles[3])});
                x += n;
            }
        }
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    Bytes out(bmp.begin(), bmp.begin() + std::ptrdiff_t(pixels));
    setLe32(out, 30, 2); // run-length coded, 4 bits a pixel
    setLe32(out, 34, std::uint32_t(codes.size()));
    out.insert(out.end(), codes.begin(), codes.end());
    setLe32(out, 2, std::uint32_t(out.size()));
    return out;
}

// Every fourth byte of a 32-bit BMP's pixels zero.
Bytes alphaZero(const Bytes& bmp) {
    Bytes out = bmp;
    for (std::size_t at = le32(bmp, 10) + 3; at < out.size(); at += 4)
        out[at] = 0;
    return out;
}

class PictureForms : public ::testing::Test {
  protected:
    void SetUp() override {
        // 13 pixels wide, so that rows of every depth carry padding.
        const std::string fx = " -fx 'i/w' -channel G -fx 'j/h' -channel B -fx '(i*j)%5/5' ";
        ASSERT_EQ(
            std::system(("convert -size 13x7 xc:" + fx + "+channel " + quoted(opaque) +
                         " && convert " + quoted(opaque) +
                         " -alpha set -channel A -fx '0.2+i/w' +channel " + quoted(translucent))
                            .c_str()),
            0)
            << "ImageMagick is missing (scripts/setup.sh installs it)";
    }

    // `source` converted by ImageMagick into `name`, its options ending in the
    // output's format ("bmp3:"), then rewritten.
    Bytes made(const std::string& source, const std::string& options, const std::string& name,
               const std::function<Bytes(const Bytes&)>& rewrite) {
        const std::string path = folder.file(name);
        EXPECT_EQ(std::system(("convert " + quoted(source) + " " + options + quoted(path)).c_str()),
                  0)
            << options;
        const Bytes bytes = readBytes(path);
        if (!rewrite) return bytes;
        const Bytes rewritten = rewrite(bytes);
        folder.write(name, rewritten);
        return rewritten;
    }

    test::SdlPicturesPlatform platform;
    ScopedPlatform installed{platform};
    test::TempFolder folder;
    const std::string opaque = folder.file("opaque.png");
    const std::string translucent = folder.file("translucent.png");
};

TEST_F(PictureForms, EveryBmpFormShowsAsImageMagickShowsIt) {
    using Rewrite = std::function<Bytes(const Bytes&)>;
    const Rewrite asIs;
    const struct {
        const char* name;
        bool withAlpha;
        const char* options;
        Rewrite rewrite;
        // Samples of fewer than 8 bits are widened by rounding; ImageMagick
        // widens 4-bit ones by shifting them (15 becomes 240), a step short
        // of the 255 every other decoder makes of them.
        int tolerance;
    } cases[] = {
        {"info-24", false, "bmp3:", asIs, 0},
        {"core-24", false, "bmp2:", asIs, 0},
        {"core-palette-4", false, "-colors 16 -type palette bmp2:", asIs, 0},
        {"core-palette-1", false, "-monochrome bmp2:", asIs, 0},
        {"palette-4", false, "-colors 16 -type palette bmp3:", asIs, 0},
        {"rle-8", false, "-colors 16 -type palette -compress RLE bmp3:", asIs, 0},
        {"rle-4", false, "-colors 16 -type palette bmp3:", rle4, 0},
        {"top-down-24", false, "bmp3:", topDown, 0},
        {"top-down-4", false, "-colors 16 -type palette bmp3:", topDown, 0},
        {"v5-masks-565", false, "-define bmp:subtype=RGB565 bmp:", asIs, 1},
        {"info-masks-555", false, "-define bmp:subtype=RGB555 bmp:",
         [](const Bytes& b) { return withInfoHeader(b, 40); }, 1},
        {"v5-masks-4444", true, "-define bmp:subtype=ARGB4444 bmp:", asIs, 32},
        {"v5-masks-8888", true, "-define bmp:subtype=ARGB8888 bmp:", asIs, 0},
        {"v4-masks-8888", true, "-define bmp:subtype=ARGB8888 bmp:",
         [](const Bytes& b) { return withInfoHeader(b, 108); }, 0},
        {"info-masks-888", true, "-define bmp:subtype=ARGB8888 bmp:",
         [](const Bytes& b) { return withInfoHeader(b, 40); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".bmp";
        const Bytes file = made(c.withAlpha ? translucent : opaque, c.options, name, c.rewrite);
        const Rgba reference = imageMagick(folder.file(name));
        ASSERT_EQ(reference.width, 13) << "ImageMagick refused the file";
        const DecodeResult result = PictureFormats::decodeBytes(file, ".BMP");
        ASSERT_EQ(result.error, LoadError::None);
        ASSERT_EQ(result.graphic->width(), reference.width);
        ASSERT_EQ(result.graphic->height(), reference.height);
        EXPECT_EQ(differing(reference, ours(*result.graphic), c.tolerance), 0);
    }
}

// A 32-bit BMP whose header names an alpha channel that the program writing
// it left at zero shows its colours, opaque, as image viewers show it; alpha
// that is zero in all but one pixel is alpha all the same.
TEST_F(PictureForms, BmpWhoseAlphaIsAllZeroShowsOpaque) {
    const Bytes bmp = made(translucent, "-define bmp:subtype=ARGB8888 bmp:", "zero.bmp", alphaZero);
    const Rgba colours = imageMagick(folder.file("zero.bmp"), "-alpha off");
    ASSERT_EQ(colours.width, 13);
    const DecodeResult result = PictureFormats::decodeBytes(bmp, ".BMP");
    ASSERT_EQ(result.error, LoadError::None);
    EXPECT_FALSE(result.graphic->transparent());
    EXPECT_EQ(differing(colours, ours(*result.graphic), 0), 0);

    Bytes oneSeen = bmp;
    oneSeen[le32(bmp, 10) + 3] = 0x80;
    const DecodeResult seen = PictureFormats::decodeBytes(oneSeen, ".BMP");
    ASSERT_EQ(seen.error, LoadError::None);
    EXPECT_TRUE(seen.graphic->transparent());
}

// Damaged BMPs load what decoded or are passed over; none crashes or hangs
// (the sanitizer build reads past no buffer here).
TEST_F(PictureForms, DamagedBmpsLoadWhatDecodedOrArePassedOver) {
    const Bytes rle8 =
        made(opaque, "-colors 16 -type palette -compress RLE bmp3:", "rle.bmp", nullptr);
    const Bytes four = made(opaque, "-colors 16 -type palette bmp3:", "four.bmp", nullptr);
    const Bytes plain = made(opaque, "bmp3:", "plain.bmp", nullptr);
    const std::size_t codes = le32(rle8, 10);
    auto withCodes = [&](const Bytes& base, Bytes tail) {
        Bytes out(base.begin(), base.begin() + std::ptrdiff_t(le32(base, 10)));
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    const Bytes cases[] = {
        Bytes(rle8.begin(), rle8.begin() + std::ptrdiff_t(codes + 20)), // codes cut short
        withCodes(rle8, {0, 255, 1, 2, 3}),              // a literal run past the file's end
        withCodes(rle8, {0, 2, 200, 200, 255, 3, 0, 1}), // a move past the picture
        withCodes(rle8, {13, 3, 13, 3, 13, 3}),          // no end-of-picture code
        withCodes(rle4(four), {0, 255, 0x12}),           // a 4-bit literal run past the end
        Bytes(plain.begin(), plain.end() - 40),          // rows cut short
    };
    for (const Bytes& file : cases) {
        const DecodeResult result = PictureFormats::decodeBytes(file, ".BMP");
        EXPECT_TRUE(result.error == LoadError::None || result.error == LoadError::Corrupt);
        if (result.graphic) {
            EXPECT_EQ(result.graphic->width(), 13);
        }
    }
}

// TIFF files of every sample depth and kind, CMYK among them, show as
// ImageMagick shows them; of several pages, the first.
TEST_F(PictureForms, EveryTiffFormShowsAsImageMagickShowsIt) {
    const struct {
        const char* name;
        bool withAlpha;
        const char* options;
    } cases[] = {
        {"rgb-8", false, ""},
        {"rgb-16", false, "-depth 16"},
        {"rgb-32", false, "-depth 32"},
        {"rgb-float-16", false, "-depth 16 -define quantum:format=floating-point"},
        {"rgb-float-32", false, "-depth 32 -define quantum:format=floating-point"},
        {"rgb-float-64", false, "-depth 64 -define quantum:format=floating-point"},
        {"rgb-16-lzw-predictor", false, "-depth 16 -compress lzw -define tiff:predictor=2"},
        {"rgb-float-zip-predictor", false,
         "-depth 32 -define quantum:format=floating-point -compress zip -define tiff:predictor=3"},
        {"cmyk-8", false, "-colorspace CMYK"},
        {"cmyk-16", false, "-colorspace CMYK -depth 16"},
        {"grey-16", false, "-colorspace gray -depth 16"},
        {"grey-float-32", false,
         "-colorspace gray -depth 32 -define quantum:format=floating-point"},
        {"rgba-8", true, ""},
        {"rgba-16", true, "-depth 16"},
        {"rgba-float-32", true, "-depth 32 -define quantum:format=floating-point"},
        {"planes-apart", false, "-interlace plane"},
        {"tiled", false, "-define tiff:tile-geometry=8x8"},
        {"palette", false, "-colors 16 -type palette"},
        {"two-pages", false, "\\( +clone -negate \\)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".tif";
        const Bytes file = made(c.withAlpha ? translucent : opaque,
                                std::string(c.options) + " tiff:", name, nullptr);
        const Rgba reference = imageMagick(folder.file(name) + "[0]", "-colorspace sRGB");
        ASSERT_EQ(reference.width, 13) << "ImageMagick refused the file";
        const DecodeResult result = PictureFormats::decodeBytes(file, ".TIF");
        ASSERT_EQ(result.error, LoadError::None);
        ASSERT_EQ(result.graphic->width(), reference.width);
        ASSERT_EQ(result.graphic->height(), reference.height);
        EXPECT_EQ(differing(reference, ours(*result.graphic), 1), 0);
    }
}

// A TIFF whose compressed rows turn to noise part-way shows the rows before
// the noise, the rest transparent; one cut before its directory, which
// ImageMagick writes last, is passed over.
TEST_F(PictureForms, DamagedTiffsShowTheRowsBeforeTheDamage) {
    const Bytes tiff = made(
        opaque, "-depth 16 -compress lzw -define tiff:rows-per-strip=1 tiff:", "lzw.tif", nullptr);
    const std::size_t directory = le32(tiff, 4);
    ASSERT_LT(directory, tiff.size());
    Bytes noisy = tiff;
    std::fill(noisy.begin() + std::ptrdiff_t(directory * 6 / 10),
              noisy.begin() + std::ptrdiff_t(directory), 0xFF);
    const DecodeResult result = PictureFormats::decodeBytes(noisy, ".TIF");
    ASSERT_EQ(result.error, LoadError::None);
    const Rgba picture = ours(*result.graphic);
    EXPECT_EQ(picture.at(0, 0)[3], 255);
    EXPECT_EQ(picture.at(0, 6)[3], 0);

    const Bytes cut(tiff.begin(), tiff.begin() + std::ptrdiff_t(directory));
    EXPECT_EQ(PictureFormats::decodeBytes(cut, ".TIF").error, LoadError::UnknownFormat);
}

// Files cut short part-way through their image data show the rows that
// arrived as Python's imaging library shows them; the rest is left for the
// background colour: transparent in a PNG (drawn on the background), the
// file's own background colour in a GIF. A file cut before its first row is
// passed over.
TEST_F(PictureForms, PicturesCutShortShowTheRowsThatArrived) {
    // No pixel is black, which is what the library leaves where rows are
    // missing, and the rows differ enough that each costs the files some bytes.
    const std::string photo = folder.file("photo.png");
    ASSERT_EQ(std::system(("convert -size 64x48 xc: -fx '0.1+0.8*((i*7+j*j)%23)/23' -channel G -fx "
                           "'0.1+0.8*j/h' -channel B -fx '0.2+0.6*((i*i+j*3)%17)/17' +channel " +
                           quoted(photo))
                              .c_str()),
              0);
    const struct {
        const char* name;
        const char* options;
    } forms[] = {
        {"cut.png", "png24:"},
        {"cut-16.png", "png48:"},
        {"cut-palette.png", "-colors 64 png8:"},
        {"cut.gif", ""},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const Bytes whole = made(photo, form.options, form.name, nullptr);
        const std::string extension = PictureFormats::extensionOf(form.name);
        const bool gif = extension == ".GIF";
        for (const double kept : {0.4, 0.8}) {
            SCOPED_TRACE(kept);
            const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * kept));
            const Rgba reference = pythonImaging(folder.write(form.name, cut));
            ASSERT_EQ(reference.width, 64)
                << "python3-pil is missing (scripts/setup.sh installs it)";
            const DecodeResult result = PictureFormats::decodeBytes(cut, extension);
            ASSERT_EQ(result.error, LoadError::None);
            const Rgba picture = ours(*result.graphic);
            ASSERT_EQ(picture.height, reference.height);
            // Rows the reference decoded match (16-bit samples it cuts to 8
            // bits, where we round); those it filled with one colour are the
            // background here. The row where the data ends may be part-drawn.
            const std::uint8_t transparent[4] = {0, 0, 0, 0};
            const std::uint8_t* background = gif ? reference.at(63, 47) : transparent;
            int decoded = 0, missing = 0;
            for (int y = 0; y < picture.height; ++y) {
                bool same = true, empty = true, filled = true;
                for (int x = 0; x < 64; ++x)
                    for (int c = 0; c < 4; ++c) {
                        same &= std::abs(picture.at(x, y)[c] - reference.at(x, y)[c]) <= 1;
                        empty &= picture.at(x, y)[c] == background[c];
                        filled &= reference.at(x, y)[c] == reference.at(0, y)[c];
                    }
                decoded += same && !empty;
                missing += empty && filled;
            }
            EXPECT_GT(decoded, 0);
            EXPECT_GT(missing, 0);
            EXPECT_GE(decoded + missing, picture.height - 1);
        }
        // Up to the start of the image data: inside the palette of the GIF,
        // the zlib header of the PNG.
        const std::string idat = "IDAT";
        const auto data =
            gif ? whole.begin() + std::ptrdiff_t(whole.size() / 8)
                : std::search(whole.begin(), whole.end(), idat.begin(), idat.end()) + 6;
        const Bytes headerOnly(whole.begin(), data);
        EXPECT_EQ(PictureFormats::decodeBytes(headerOnly, extension).error, LoadError::Corrupt);
    }
}

} // namespace
} // namespace orvel
