#include "transitions/orvelscreen.h"

#include "base/random.h"
#include "gfx/smooth_scale.h"
#include "imaging/jpeg_image.h"
#include "imaging/prepare_picture.h"
#include "support/picture_files.h"
#include "support/sdl_pictures_platform.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const TColor kColour = rgb(0, 0, 90), kInk = rgb(255, 255, 0), kPicture = rgb(40, 200, 40);

struct Compose : ::testing::Test {
    test::SdlPicturesPlatform platform; // block text: exact caption boxes
    ScopedPlatform installed{platform};

    HeadlessHost host{1024, 768};
    TOrvelscreen screen{&host};
    test::TempFolder folder;
    int changes = 0;

    Compose() {
        screen.SetAlign(TAlign::alClient);
        screen.SetColor(kColour);
        screen.CaptionFont.Color = kInk;
        screen.OnChange = [this](TCustomOrvelscreen*) { ++changes; };
    }
    std::string bmp(int w, int h, TColor c = kPicture) {
        return folder.write("p" + std::to_string(w) + "x" + std::to_string(h) + ".bmp",
                            test::encodeBmp(Bitmap(w, h, c)));
    }
    TSize pictureSize() const { return {screen.Picture().width(), screen.Picture().height()}; }
    const Bitmap& picture() { return screen.Picture().bitmap(); }
};

TEST_F(Compose, WorkedExampleFitsThenBordersToThePreviousPicture) {
    screen.FitPicture = screen.EnlargePicture = true;
    screen.LoadPictureFile(bmp(1024, 683));
    EXPECT_EQ(pictureSize(), (TSize{1024, 683}));
    screen.LoadPictureFile(folder.write("b.jpg", test::encodeJpeg(test::gradient(640, 480))));
    EXPECT_EQ(pictureSize(), (TSize{1024, 768})); // not smaller than 1024 x 683: no border
    EXPECT_EQ(screen.PictureArea(), (TRect{0, 0, 1024, 768}));
    ASSERT_NE(screen.LastPicture(), nullptr);
    EXPECT_EQ(screen.LastPicture()->width(), 1024);
    EXPECT_EQ(screen.LastPicture()->height(), 768);

    screen.LoadPictureFile(bmp(400, 1000));
    EXPECT_EQ(pictureSize(), (TSize{1027, 771}));
    EXPECT_EQ(screen.PictureArea(), (TRect{361, 2, 668, 770})); // 307 x 768 at (361, 2)
    EXPECT_EQ(picture().pixel(360, 2), kColour);
    EXPECT_EQ(picture().pixel(361, 2), kPicture);
    EXPECT_EQ(picture().pixel(667, 769), kPicture);
    EXPECT_EQ(picture().pixel(668, 769), kColour);
    EXPECT_EQ(screen.LastPicture()->width(), 307); // kept without its border
}

TEST_F(Compose, FitToControlScalesOnlyWhatItMust) {
    struct Case {
        int w, h;
        bool enlarge;
        TSize fitted;
    };
    const Case cases[] = {
        {300, 200, false, {300, 200}},   // small pictures keep their size
        {300, 200, true, {1024, 682}},   // Trunc(200 / (300 / 1024))
        {2048, 768, false, {1024, 384}}, // the width limits
        {800, 1536, false, {400, 768}},  // the height limits
        {1024, 768, true, {1024, 768}},
    };
    for (const Case& c : cases) {
        TOrvelscreen s(&host);
        s.SetAlign(TAlign::alClient);
        s.FitPicture = true;
        s.EnlargePicture = c.enlarge;
        s.LoadPictureFile(bmp(c.w, c.h));
        EXPECT_EQ(s.Picture().width(), c.fitted.cx) << c.w << "x" << c.h;
        EXPECT_EQ(s.Picture().height(), c.fitted.cy) << c.w << "x" << c.h;
    }
}

TEST_F(Compose, FittingAveragesDownAndInterpolatesUp) {
    // One-pixel lines every fourth column: shrunk by four, every column is
    // the same grey rather than all lines or none.
    Bitmap lines(4096, 8, rgb(255, 255, 255));
    for (int x = 0; x < lines.width(); x += 4)
        for (int y = 0; y < lines.height(); ++y)
            lines.setPixel(x, y, rgb(0, 0, 0));
    screen.FitPicture = true;
    screen.LoadPictureFile(folder.write("lines.bmp", test::encodeBmp(lines)));
    ASSERT_EQ(pictureSize(), (TSize{1024, 2}));
    for (int x = 0; x < 1024; ++x)
        ASSERT_EQ(picture().pixel(x, 1), rgb(191, 191, 191)) << x;

    // Two pixels, black and white, enlarged: a ramp between their centres.
    Bitmap pair(2, 1);
    pair.setPixel(1, 0, rgb(255, 255, 255));
    screen.EnlargePicture = true;
    screen.LoadPictureFile(folder.write("pair.bmp", test::encodeBmp(pair)));
    ASSERT_EQ(screen.PictureArea(), (TRect{0, 0, 1024, 512}));
    EXPECT_EQ(picture().pixel(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(picture().pixel(1023, 511), rgb(255, 255, 255));
    EXPECT_EQ(redOf(picture().pixel(511, 0)) + redOf(picture().pixel(512, 0)), 255);
    for (int x = 1; x < 1024; ++x)
        ASSERT_LE(redOf(picture().pixel(x - 1, 0)), redOf(picture().pixel(x, 0)));
}

// The eighths at which a JPEG of size `stored` is decoded for a control of
// size `control`: as FitToControl will shrink it, never to enlarge.
int decodeScale(TSize stored, TSize control, bool enlarge) {
    const auto fitted = FittedSize(stored, control, enlarge);
    return reducedScale(stored, fitted.value_or(stored));
}

TEST(DecodeScale, TheLeastFastScaleThatStillCoversTheFittedSize) {
    struct Case {
        const char* what;
        TSize stored, control;
        bool enlarge;
        int eighths;
    };
    const Case cases[] = {
        {"24 MP: 3000x2000 covers 1620x1080, 1500x1000 not", {6000, 4000}, {1920, 1080}, true, 4},
        {"exactly half", {3840, 2160}, {1920, 1080}, false, 4},
        {"a pixel short of half", {3838, 2158}, {1920, 1080}, false, 8},
        {"wallpaper: half is too small", {2560, 1600}, {1920, 1080}, true, 8},
        {"an eighth still covers it", {16000, 9000}, {1920, 1080}, false, 1},
        {"tall: the height limits", {3000, 8000}, {1920, 1080}, false, 2},
        {"a little too big", {1930, 1080}, {1920, 1080}, false, 8},
        {"its own size", {1920, 1080}, {1920, 1080}, true, 8},
        {"smaller and kept", {800, 600}, {1920, 1080}, false, 8},
        {"smaller and enlarged", {800, 600}, {1920, 1080}, true, 8},
        {"wider only: enlarged across", {1000, 10}, {1920, 1080}, true, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeScale(c.stored, c.control, c.enlarge), c.eighths) << c.what;

    // libjpeg rounds reduced sides up.
    EXPECT_EQ(reducedScale({15, 15}, {2, 2}), 1);
    EXPECT_EQ(reducedScale({16, 16}, {3, 3}), 2);
    EXPECT_EQ(reducedScale({16, 16}, {5, 5}), 4);
    EXPECT_EQ(reducedScale({100, 100}, {0, 0}), 1);
    EXPECT_EQ(reducedScale({100, 100}, {100, 50}), 8); // not smaller on one axis
}

TEST_F(Compose, AJpegDecodedSmallerFitsAsTheFullDecodeWould) {
    // Smooth content, so that libjpeg's reduced decode and our box average agree
    // closely; sizes that fit exactly (192 into 96) and that need a last shrink.
    Bitmap smooth(384, 288);
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 384; ++x)
            smooth.setPixel(x, y, rgb(std::uint8_t(x * 2 / 3), std::uint8_t(y * 3 / 4), 128));
    const std::string file = folder.write("smooth.jpg", test::encodeJpeg(smooth));
    TJPEGImage full;
    ASSERT_EQ(full.loadFromFile(file), LoadError::None);
    for (const TSize control : {TSize{96, 72}, TSize{100, 70}, TSize{300, 280}}) {
        host.SetClientSize(control.cx, control.cy);
        TOrvelscreen s(&host);
        s.SetAlign(TAlign::alClient);
        s.FitPicture = true;
        s.LoadPictureFile(file);
        const TSize expected = *FittedSize({384, 288}, control, false);
        ASSERT_EQ((TSize{s.Picture().width(), s.Picture().height()}), expected);
        Bitmap reference(expected.cx, expected.cy);
        smoothScale(full.bitmap(), reference);
        long long difference = 0;
        for (int y = 0; y < expected.cy; ++y)
            for (int x = 0; x < expected.cx; ++x) {
                const TColor a = s.Picture().bitmap().pixel(x, y), b = reference.pixel(x, y);
                difference += std::abs(redOf(a) - redOf(b)) + std::abs(greenOf(a) - greenOf(b));
            }
        EXPECT_LT(double(difference) / (2.0 * expected.cx * expected.cy), 2.0)
            << control.cx << "x" << control.cy;
    }
}

TEST_F(Compose, FirstLoadInPreviewModeIsBorderedToTheClient) {
    host.SetClientSize(200, 150);
    screen.PreviewMode = true;
    screen.LoadPictureFile(bmp(100, 80));
    EXPECT_EQ(pictureSize(), (TSize{203, 153}));
    EXPECT_EQ(screen.PictureArea(), (TRect{52, 37, 152, 117}));
}

TEST_F(Compose, RandomPlacementDrawsXThenYFromTheGenerator) {
    screen.RandomPlacement = true;
    SetRandSeed(1234);
    screen.LoadPictureFile(bmp(1024, 768)); // neither narrower nor lower: no draw
    EXPECT_EQ(RandSeed(), 1234u);

    SetRandSeed(99);
    const int x = Random(1024 - 300), y = Random(768 - 200);
    SetRandSeed(99);
    screen.LoadPictureFile(bmp(300, 200));
    ASSERT_EQ(pictureSize(), (TSize{1024, 768}));
    EXPECT_EQ(picture().pixel(x, y), kPicture);
    EXPECT_EQ(picture().pixel(x + 299, y + 199), kPicture);
    EXPECT_EQ(picture().pixel(x + 300 < 1024 ? x + 300 : x - 1, y), kColour);

    // Wider than the control on one axis: that offset is 0, the other is drawn.
    SetRandSeed(7);
    Random(0);
    const int y2 = Random(768 - 100);
    SetRandSeed(7);
    screen.LoadPictureFile(bmp(1500, 100));
    EXPECT_EQ(pictureSize(), (TSize{1024, 768}));
    EXPECT_EQ(picture().pixel(0, y2), kPicture);
}

// Where the caption's top-left corner lands: the first ink pixel (within `part`).
TPoint inkCorner(const Bitmap& b, TRect part = {0, 0, 1 << 20, 1 << 20}) {
    part = Intersect(part, b.bounds());
    for (int y = part.Top; y < part.Bottom; ++y)
        for (int x = part.Left; x < part.Right; ++x)
            if (b.pixel(x, y) == kInk) {
                int left = x;
                for (int yy = y; yy < part.Bottom; ++yy)
                    for (int xx = part.Left; xx < left; ++xx)
                        if (b.pixel(xx, yy) == kInk) left = xx;
                return {left, y};
            }
    return {-1, -1};
}

TEST_F(Compose, CaptionPositions) {
    // "abc" in 8 points with block letters: 15 x 11. Picture 400 x 300 centred
    // at y0 = 234; th = 21.
    struct Case {
        int position, captionX, captionY;
        TPoint corner;
    };
    const Case cases[] = {
        {1, 0, 0, {504, 544}},    // 10 below the picture
        {2, 0, 0, {504, 213}},    // bottom 10 above the picture
        {3, 0, 0, {504, 747}},    // bottom 10 above the control's bottom
        {4, 0, 0, {504, 10}},     // 10 below the top, whatever the font
        {5, 5000, -3, {1009, 0}}, // x past the right edge: Wc - tw; negative y: 0
        {5, 20, 30, {20, 30}},    {9, 0, 0, {504, 747}}, // above 5: like 3
        {0, 0, 0, {-1, -1}},                             // no caption
    };
    for (const Case& c : cases) {
        TOrvelscreen s(&host);
        s.SetAlign(TAlign::alClient);
        s.SetColor(kColour);
        s.CaptionFont.Color = kInk;
        s.CaptionText = "abc";
        s.CaptionPosition = TCaptionPosition(c.position);
        s.CaptionX = c.captionX;
        s.CaptionY = c.captionY;
        s.LoadPictureFile(bmp(400, 300));
        EXPECT_EQ(inkCorner(s.Picture().bitmap()), c.corner) << "position " << c.position;
        EXPECT_EQ(s.Picture().width(), c.position != 0 ? 1024 : 400) << "position " << c.position;
    }
}

TEST_F(Compose, EachPartsCaptionStandsByItsOwnPictureKeptToItsSide) {
    // A pair composed already: the left picture 300 x 500, the right 300 x 300,
    // each side of the control's middle its own. "abc" in blocks: 15 x 11.
    const TRect sides[] = {Bounds(0, 0, 512, 768), Bounds(512, 0, 512, 768)};
    const TRect pictures[] = {Bounds(200, 134, 300, 500), Bounds(524, 234, 300, 300)};
    struct Case {
        int position;
        std::string left;
        TPoint corners[2];
    };
    const Case cases[] = {
        {1, "abc", {{342, 644}, {666, 544}}}, // 10 below each picture, centred on it
        {2, "abc", {{342, 113}, {666, 213}}}, // its bottom 10 above each picture
        {3, "abc", {{342, 747}, {666, 747}}}, // the screen's bottom
        {5, "abc", {{20, 30}, {532, 30}}},    // at the point, within each side
        // Wider than its side: from the side's left edge, cut at its right.
        {3, std::string(120, 'w'), {{0, 747}, {666, 747}}},
    };
    for (const Case& c : cases) {
        TOrvelscreen s(&host);
        s.SetAlign(TAlign::alClient);
        s.SetColor(kColour);
        s.CaptionFont.Color = kInk;
        s.CaptionPosition = TCaptionPosition(c.position);
        s.CaptionX = 20;
        s.CaptionY = 30;
        s.CaptionParts = {{sides[0], pictures[0], c.left}, {sides[1], pictures[1], "abc"}};
        PreparedPicture pair;
        pair.graphic = std::make_unique<BitmapGraphic>(Bitmap(1024, 768, kPicture));
        s.TakePreparedPicture(std::move(pair));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(inkCorner(s.Picture().bitmap(), sides[i]), c.corners[i])
                << "position " << c.position << ", side " << i;
    }
}

TEST_F(Compose, TransparentIconPartsBecomeTheColour) {
    screen.LoadPictureFile(folder.write("icon.ICO", test::encodeIcon(16, 16)));
    ASSERT_TRUE(screen.Picture().holdsBitmap());
    EXPECT_EQ(picture().pixel(2, 8), rgb(0, 0, 255));
    EXPECT_EQ(picture().pixel(12, 8), kColour);

    screen.ComposeOnLoad = false; // decoded only: the transparency stays
    screen.LoadPictureFile(folder.write("icon2.ico", test::encodeIcon(16, 16)));
    EXPECT_FALSE(screen.Picture().holdsBitmap());
}

TEST_F(Compose, ExtensionsChooseTheDecoderWithoutRegardToCase) {
    const std::string jpeg = folder.write("mixed.JpEg", test::encodeJpeg(test::gradient(32, 16)));
    screen.LoadPictureFile(jpeg);
    EXPECT_EQ(pictureSize(), (TSize{32, 16}));
    screen.LoadPictureFile(folder.write("photo.jpe", test::encodeJpeg(test::gradient(8, 8))));
    EXPECT_EQ(pictureSize(), (TSize{32, 16})); // .jpe is no registered format
}

TEST_F(Compose, UndecodableFilesLeaveEverythingAsItWas) {
    screen.LoadPictureFile(bmp(50, 40));
    const Bitmap before = picture();
    const int changesBefore = changes;
    const std::string files[] = {
        folder.write("empty.jpg", {}),
        folder.write("header-cut.jpg",
                     [] {
                         auto b = test::encodeJpeg(test::gradient(64, 64));
                         b.resize(200); // within its tables, before any scan
                         return b;
                     }()),
        folder.write("giant.jpg",
                     test::withJpegSize(test::encodeJpeg(test::gradient(8, 8)), 60000, 60000)),
        folder.write("lies.gif", test::encodeBmp(Bitmap(4, 4))),
        folder.write("lies.bmp", test::encodeJpeg(test::gradient(8, 8))),
        folder.file("missing.png"),
        folder.path(),
    };
    for (const std::string& f : files) {
        screen.LoadPictureFile(f);
        EXPECT_EQ(picture(), before) << f;
    }
    EXPECT_EQ(changes, changesBefore);
    EXPECT_EQ(screen.LastPicture()->width(), 50);
}

TEST_F(Compose, EveryReplacingStepNotifies) {
    screen.FitPicture = screen.EnlargePicture = true;
    screen.CaptionText = "x";
    screen.CaptionPosition = TCaptionPosition::ScreenBottom;
    screen.LoadPictureFile(folder.write("a.png", test::encodeBmp(Bitmap(10, 10)))); // wrong content
    EXPECT_EQ(changes, 0);
    screen.LoadPictureFile(bmp(100, 100));
    EXPECT_EQ(changes, 3); // load, fit, caption; the first load gets no border
    changes = 0;
    screen.ComposeOnLoad = false;
    screen.LoadPictureFile(bmp(10, 10));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pictureSize(), (TSize{10, 10}));
}

// A grey JPEG of 3 x 2 flat blocks of 8 x 8 pixels, stored as
//   A B C
//   D E F
// At full quality flat blocks decode exactly, so every pixel can be checked.
test::Bytes blockJpeg() {
    const std::uint8_t grey[2][3] = {{10, 50, 90}, {130, 170, 210}};
    std::uint8_t rows[16][24];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            rows[y][x] = grey[y / 8][x / 8];
    return test::encodeJpegRows(
        24, 16, 1, JCS_GRAYSCALE, [&](int y) { return rows[y]; }, 100);
}

// The upright picture as rows of blocks, one letter per block.
Bitmap blocks(const std::vector<std::string>& layout) {
    const int w = int(layout[0].size()) * 8, h = int(layout.size()) * 8;
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t v = std::uint8_t(10 + 40 * (layout[y / 8][x / 8] - 'A'));
            b.setPixel(x, y, rgb(v, v, v));
        }
    return b;
}

TEST_F(Compose, EveryOrientationIsTurnedUprightRightAfterDecoding) {
    const std::vector<std::string> upright[] = {
        {"ABC", "DEF"},     {"CBA", "FED"},     {"FED", "CBA"},     {"DEF", "ABC"},
        {"AD", "BE", "CF"}, {"DA", "EB", "FC"}, {"FC", "EB", "DA"}, {"CF", "BE", "AD"},
    };
    screen.ComposeOnLoad = false;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const bool motorola = orientation % 2 == 0; // both byte orders of the block
        const std::string path =
            folder.write("o.jpg", test::withExifOrientation(blockJpeg(), orientation, motorola));
        screen.AutoRotate = true;
        screen.LoadPictureFile(path);
        EXPECT_EQ(picture(), blocks(upright[orientation - 1])) << orientation;
        screen.AutoRotate = false; // shown as stored
        screen.LoadPictureFile(path);
        EXPECT_EQ(picture(), blocks(upright[0])) << orientation;
    }
}

TEST_F(Compose, FitAndBorderSeeTheUprightPicture) {
    screen.FitPicture = screen.EnlargePicture = true;
    screen.LoadPictureFile(bmp(1024, 768));
    screen.LoadPictureFile(folder.write("o.jpg", test::withExifOrientation(blockJpeg(), 6)));
    // 16 x 24 upright, enlarged to 512 x 768 and bordered to the picture before.
    EXPECT_EQ(pictureSize(), (TSize{1027, 771}));
    EXPECT_EQ(screen.PictureArea(), (TRect{258, 2, 770, 770}));
}

} // namespace
} // namespace orvel
