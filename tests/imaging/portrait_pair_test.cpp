#include "imaging/portrait_pair.h"

#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvel {
namespace {

using test::Bytes;

const TColor kBackground = rgb(0, 0, 90), kRed = rgb(220, 30, 30), kBlue = rgb(30, 30, 220);

// Within a JPEG's rounding of a flat colour.
bool Near(TColor a, TColor b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) return false;
    return true;
}

TEST(PortraitPair, ReadsTheUprightSizeFromTheFileHead) {
    test::TempFolder folder;
    const Bytes jpeg = test::encodeJpeg(Bitmap(60, 40));
    const Bytes png = test::joined({test::pngStart(30, 50, 2), test::pngChunk("IEND", {})});
    const struct {
        const char* name;
        Bytes bytes;
        bool autoRotate;
        std::optional<TSize> size;
    } cases[] = {
        {"plain.jpg", jpeg, true, TSize{60, 40}},
        {"turned.jpg", test::withExifOrientation(jpeg, 6), true, TSize{40, 60}},
        {"turned-kept.jpg", test::withExifOrientation(jpeg, 6), false, TSize{60, 40}},
        {"mirrored.jpg", test::withExifOrientation(jpeg, 2), true, TSize{60, 40}},
        {"tall.png", png, true, TSize{30, 50}},
        // HEIF is always turned as its container says; AVIF when turning upright.
        {"turned.heic", test::isobmff("heic", 60, 40, 1), false, TSize{40, 60}},
        {"half.heic", test::isobmff("heic", 60, 40, 2), true, TSize{60, 40}},
        {"turned.avif", test::isobmff("avif", 60, 40, 3), true, TSize{40, 60}},
        {"turned-kept.avif", test::isobmff("avif", 60, 40, 3), false, TSize{60, 40}},
        {"named.jpg", png, true, std::nullopt}, // a PNG under a JPEG's name
        {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + 20), true, std::nullopt},
        {"notes.txt", jpeg, true, std::nullopt}, // no picture format
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeclaredUprightSize(folder.write(c.name, c.bytes), c.autoRotate), c.size)
            << c.name;
    EXPECT_EQ(DeclaredUprightSize(folder.file("missing.jpg"), true), std::nullopt);
}

TEST(PortraitPair, CellsLeaveAGapOfAboutOnePercentAndAHalfEach) {
    const PairCells cells = PairCellsFor({1920, 1080});
    EXPECT_EQ(cells[0], Bounds(0, 0, 946, 1080));
    EXPECT_EQ(cells[1], Bounds(974, 0, 946, 1080));
    const PairCells odd = PairCellsFor({101, 50}); // gap of at least 2, the rest split
    EXPECT_EQ(odd[0].Width() + odd[1].Width() + (odd[1].Left - odd[0].Right), 101);
    EXPECT_EQ(odd[1].Left - odd[0].Right, 2);
}

TEST(PortraitPair, ComposesThePairCentredWithTheGapBetweenOnTheBackground) {
    // Halves of 98 and 99 with a gap of 3; the right picture wider than its half.
    const Bitmap left(40, 90, kRed), right(120, 60, kBlue);
    const PairLayout layout = LayOutPair({200, 100}, {TSize{40, 90}, TSize{120, 60}});
    const std::array<TRect, 2>& placed = layout.placed;
    EXPECT_EQ(placed[0], Bounds(29, 5, 40, 90));  // 40 + 3 + 99 wide together, centred
    EXPECT_EQ(placed[1], Bounds(72, 20, 99, 60)); // cut to its half
    EXPECT_EQ(layout.sides[0], Bounds(0, 0, 70, 100));
    EXPECT_EQ(layout.sides[1], Bounds(70, 0, 130, 100));
    const Bitmap pair = ComposePair({&left, &right}, layout, {200, 100}, kBackground);
    ASSERT_EQ(pair.width(), 200);
    ASSERT_EQ(pair.height(), 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const TColor expected = placed[0].Contains(x, y)   ? kRed
                                    : placed[1].Contains(x, y) ? kBlue
                                                               : kBackground;
            ASSERT_EQ(pair.pixel(x, y), expected) << x << "," << y;
        }
}

struct Pair : ::testing::Test {
    test::TempFolder folder;
    std::string first = folder.write("first.jpg", test::encodeJpeg(Bitmap(300, 600, kRed)));
    std::string second = folder.write("second.jpg", test::encodeJpeg(Bitmap(200, 500, kBlue)));

    PictureRequest Request(TFillMode fill, bool enlarge = true) const {
        PictureRequest request;
        request.fileName = first;
        request.color = kBackground;
        request.width = 400;
        request.height = 200;
        request.fit = true;
        request.enlarge = enlarge;
        request.fill = fill;
        return request;
    }
};

TEST_F(Pair, EachHalfIsFittedWithinItsCell) {
    const struct {
        TFillMode fill;
        bool enlarge;
        std::array<TRect, 2> areas; // where each picture proper lies
        bool cellsCovered;          // crop and blurred fill leave no background in a cell
    } cases[] = {
        // Fitted to the height of their 197-wide halves, 100 x 200 and 80 x 200,
        // then side by side across the gap of 6, centred together.
        {TFillMode::Fit, true, {Bounds(107, 0, 100, 200), Bounds(213, 0, 80, 200)}, false},
        // Not enlarged: each shrinks to fit all the same (both are taller).
        {TFillMode::Fit, false, {Bounds(107, 0, 100, 200), Bounds(213, 0, 80, 200)}, false},
        // Crop and blurred fill cover each half, the pictures proper in their middles.
        {TFillMode::Crop, true, {Bounds(0, 0, 197, 200), Bounds(203, 0, 197, 200)}, true},
        {TFillMode::BlurredBars, true, {Bounds(48, 0, 100, 200), Bounds(261, 0, 80, 200)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fill));
        PreparedPair pair = PreparePair(Request(c.fill, c.enlarge), second);
        ASSERT_FALSE(pair.partnerFailed);
        ASSERT_EQ(pair.picture.error, LoadError::None);
        const auto* graphic = dynamic_cast<const BitmapGraphic*>(pair.picture.graphic.get());
        ASSERT_TRUE(graphic);
        const Bitmap& b = graphic->bitmap();
        ASSERT_EQ(b.width(), 400);
        ASSERT_EQ(b.height(), 200);
        EXPECT_EQ(pair.areas, c.areas);
        // The middle of each picture holds its colour; the gap of 6 round the
        // sides' meeting the background.
        for (std::size_t i = 0; i < 2; ++i) {
            const TRect& a = pair.areas[i];
            EXPECT_TRUE(Near(b.pixel((a.Left + a.Right) / 2, 100), i == 0 ? kRed : kBlue));
        }
        for (int x = pair.sides[1].Left - 3; x < pair.sides[1].Left + 3; ++x)
            EXPECT_EQ(b.pixel(x, 100), kBackground) << x;
        EXPECT_EQ(b.pixel(0, 100) != kBackground, c.cellsCovered);
        EXPECT_EQ(b.pixel(399, 100) != kBackground, c.cellsCovered);
    }
}

TEST_F(Pair, APartnerThatCannotBePreparedLeavesTheFirstAlone) {
    const std::string broken = folder.write("broken.jpg", Bytes{0xFF, 0xD8, 0xFF});
    EXPECT_TRUE(PreparePair(Request(TFillMode::Fit), broken).partnerFailed);
    PictureRequest gone = Request(TFillMode::Fit);
    gone.fileName = folder.file("gone.jpg");
    const PreparedPair pair = PreparePair(gone, second);
    EXPECT_FALSE(pair.partnerFailed);
    EXPECT_NE(pair.picture.error, LoadError::None);
    EXPECT_FALSE(pair.picture.graphic);
}

} // namespace
} // namespace orvel
