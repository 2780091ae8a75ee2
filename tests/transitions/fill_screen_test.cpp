#include "imaging/fill_screen.h"

#include "gfx/raster.h"
#include "support/picture_files.h"
#include "support/sdl_pictures_platform.h"
#include "transitions/orvelscreen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvel {
namespace {

const TColor kRed = rgb(255, 0, 0), kGreen = rgb(0, 255, 0), kBlue = rgb(0, 0, 255);
const TColor kInk = rgb(255, 255, 0), kBackground = rgb(0, 0, 90);

int lightness(TColor c) {
    return (redOf(c) + greenOf(c) + blueOf(c)) / 3;
}

TEST(FillScreen, CropToFillCoversTheControlFromThePicturesCentre) {
    const struct {
        TSize stored, control;
        bool enlarge;
        TSize shown;
        TRect source;
    } cases[] = {
        {{400, 1200}, {1024, 768}, true, {1024, 768}, {0, 450, 400, 750}}, // portrait, enlarged
        {{4000, 3000}, {1920, 1080}, false, {1920, 1080}, {0, 375, 4000, 2625}},
        {{4000, 3000}, {1920, 1080}, true, {1920, 1080}, {0, 375, 4000, 2625}},
        // Without enlarging, an axis the picture falls short on keeps its length.
        {{3000, 1000}, {1920, 1080}, false, {1920, 1000}, {540, 0, 2460, 1000}},
        {{300, 200}, {1024, 768}, false, {300, 200}, {0, 0, 300, 200}},
        {{300, 200}, {1024, 768}, true, {1024, 768}, {16, 0, 283, 200}},
        {{1024, 768}, {1024, 768}, false, {1024, 768}, {0, 0, 1024, 768}},
        {{1, 5000}, {1024, 768}, true, {1024, 768}, {0, 2499, 1, 2500}},
    };
    for (const auto& c : cases) {
        const std::optional<CoverCrop> crop = CoverCropFor(c.stored, c.control, c.enlarge);
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop->shown, c.shown) << c.stored.cx << "x" << c.stored.cy;
        EXPECT_EQ(crop->source, c.source) << c.stored.cx << "x" << c.stored.cy;
    }
    EXPECT_FALSE(CoverCropFor({0, 10}, {1024, 768}, true));
    EXPECT_FALSE(CoverCropFor({10, 10}, {0, 768}, true));
}

struct Fill : ::testing::Test {
    test::SdlPicturesPlatform platform; // block text: exact caption boxes
    ScopedPlatform installed{platform};

    HeadlessHost host{1024, 768};
    TOrvelscreen screen{&host};
    test::TempFolder folder;

    Fill() {
        screen.SetAlign(TAlign::alClient);
        screen.SetColor(kBackground);
        screen.CaptionFont.Color = kInk;
        screen.FitPicture = true;
    }
    std::string bmp(const Bitmap& b) {
        static int n = 0;
        return folder.write("p" + std::to_string(++n) + ".bmp", test::encodeBmp(b));
    }
    const Bitmap& picture() { return screen.Picture().bitmap(); }
};

// Three bands across (or down) a picture: the middle one is what a centred
// crop keeps.
Bitmap bands(int w, int h, bool across, int first, int second) {
    Bitmap b(w, h, kRed);
    fillRect(b, across ? TRect{0, first, w, second} : TRect{first, 0, second, h}, kGreen);
    fillRect(b, across ? TRect{0, second, w, h} : TRect{second, 0, w, h}, kBlue);
    return b;
}

TEST_F(Fill, CropToFillKeepsTheCentreOfThePicture) {
    screen.FillMode = TFillMode::Crop;
    screen.EnlargePicture = true;
    // A portrait enlarged 2.56 times: rows 450 to 750 cover the control.
    screen.LoadPictureFile(bmp(bands(400, 1200, true, 440, 760)));
    ASSERT_EQ(picture().width(), 1024);
    ASSERT_EQ(picture().height(), 768);
    for (const TPoint p : {TPoint{0, 0}, TPoint{1023, 767}, TPoint{512, 384}, TPoint{0, 767}})
        EXPECT_EQ(picture().pixel(p.X, p.Y), kGreen) << p.X << "," << p.Y;

    // Not enlarged, a wide picture is cut at the sides and keeps its height;
    // the border then makes it no smaller than the picture before.
    screen.EnlargePicture = false;
    screen.LoadPictureFile(bmp(bands(2000, 600, false, 480, 1520)));
    EXPECT_EQ(screen.PictureArea(), (TRect{2, 86, 1026, 686}));
    EXPECT_EQ(picture().pixel(2, 86), kGreen);
    EXPECT_EQ(picture().pixel(1025, 685), kGreen);
}

TEST_F(Fill, BlurredBarsAreSmoothAndDarkerThanThePicture) {
    screen.FillMode = TFillMode::BlurredBars;
    screen.EnlargePicture = true;
    // A portrait of the control's height, shown at its own size: white and
    // black stripes 32 rows high.
    Bitmap stripes(384, 768, rgb(255, 255, 255));
    for (int y = 32; y < 768; y += 64)
        fillRect(stripes, {0, y, 384, y + 32}, 0);
    screen.LoadPictureFile(bmp(stripes));
    ASSERT_EQ(picture().width(), 1024);
    ASSERT_EQ(picture().height(), 768);
    for (int y = 0; y < 768; y += 7)
        for (int x = 320; x < 704; x += 13)
            ASSERT_EQ(picture().pixel(x, y), stripes.pixel(x - 320, y)) << x << "," << y;

    // The bars: what stripes are left of the picture's are soft, and no
    // brighter than half the picture's white.
    for (const int x : {0, 100, 319, 704, 900, 1023}) {
        int brightest = 0, step = 0;
        for (int y = 0; y < 768; ++y) {
            const int l = lightness(picture().pixel(x, y));
            brightest = std::max(brightest, l);
            if (y > 0) step = std::max(step, std::abs(l - lightness(picture().pixel(x, y - 1))));
        }
        EXPECT_LE(brightest, 128) << "column " << x;
        EXPECT_GT(brightest, 40) << "column " << x; // a copy of the picture, not black
        EXPECT_LE(step, 4) << "column " << x;
    }
}

TEST_F(Fill, BlurredBarsSurroundASmallPictureAndCaptionsMeasureFromThePicture) {
    screen.FillMode = TFillMode::BlurredBars;
    screen.CaptionText = "abc";
    screen.CaptionPosition = TCaptionPosition::BelowPicture; // 10 below the picture
    // Not enlarged, a small picture keeps its size, centred on the backdrop.
    screen.LoadPictureFile(bmp(Bitmap(400, 300, kGreen)));
    ASSERT_EQ(picture().width(), 1024);
    ASSERT_EQ(picture().height(), 768);
    EXPECT_EQ(picture().pixel(312, 234), kGreen);
    EXPECT_EQ(picture().pixel(711, 533), kGreen);
    EXPECT_NE(picture().pixel(311, 234), kGreen);
    EXPECT_NE(picture().pixel(311, 234), kBackground);
    // "abc" in block letters is 15 x 11, below the picture at y = 234 + 300 + 10.
    EXPECT_EQ(picture().pixel(504, 544), kInk);
    EXPECT_EQ(picture().pixel(518, 554), kInk);
    EXPECT_NE(picture().pixel(504, 543), kInk);
}

TEST_F(Fill, FillingNeedsFittingAndAPictureOfAnotherShape) {
    const Bitmap same(1024, 768, kGreen);
    for (const int mode : {1, 2}) {
        screen.FillMode = TFillMode(mode);
        screen.FitPicture = true;
        screen.LoadPictureFile(bmp(same));
        EXPECT_EQ(picture(), same) << mode; // the shape already fills the control
        TOrvelscreen unfitted(&host);
        unfitted.SetAlign(TAlign::alClient);
        unfitted.FillMode = TFillMode(mode);
        unfitted.LoadPictureFile(bmp(Bitmap(200, 100, kGreen)));
        EXPECT_EQ(unfitted.Picture().width(), 200) << mode; // fill follows the fit
    }
}

TEST_F(Fill, AnOutlinedCaptionIsDarkRoundItsTextAndThePlainOneIsUnchanged) {
    screen.CaptionText = "abc";
    screen.CaptionPosition = TCaptionPosition::ScreenTop; // (504, 10), 15 x 11 in block letters
    const std::string white = bmp(Bitmap(1024, 768, rgb(255, 255, 255)));
    screen.LoadPictureFile(white);
    const Bitmap plain = picture();
    Bitmap expected(1024, 768, rgb(255, 255, 255));
    fillRect(expected, Bounds(504, 10, 15, 11), kInk);
    EXPECT_EQ(plain, expected);

    screen.CaptionOutline = true;
    screen.LoadPictureFile(white);
    EXPECT_EQ(picture().pixel(504, 10), kInk);
    EXPECT_EQ(picture().pixel(518, 20), kInk);
    EXPECT_EQ(picture().pixel(503, 15), 0u); // outline
    EXPECT_EQ(picture().pixel(510, 21), 0u);
    EXPECT_LT(lightness(picture().pixel(521, 23)), 255); // shadow below and right
    EXPECT_EQ(picture().pixel(500, 40), rgb(255, 255, 255));
}

} // namespace
} // namespace orvel
