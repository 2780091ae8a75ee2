/*
 * Checks that declaredSize reads a picture's width and height from the headers of BMP, ICO and
 * TIFF bytes without decoding them, and that checkDeclaredSize sorts such a size into fitting, too
 * large or unreadable. A local builder writes a minimal TIFF in either byte order whose one
 * directory holds only the width and height, so cases can vary byte order, field type and value.
 * Each case pairs an extension with bytes and the size expected, including cut or inconsistent
 * headers that must give no size, and an extension that has no header reader.
 */
#include "imaging/declared_size.h"

#include "support/picture_files.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::Bytes;

// A TIFF header whose first image directory names only width and height.
Bytes tiff(bool little, std::uint32_t w, std::uint32_t h, std::uint16_t type = 4) {
    Bytes b;
    // The big-endian branch writes the high byte first; both branches take a 32-bit value but emit
    // only two bytes.
    auto p16 = [&](std::uint32_t v) {
        if (little)
            test::put16(b, v);
        else
            b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    };
    auto p32 = [&](std::uint32_t v) {
        if (little)
            test::put32(b, v);
        else
            b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                               std::uint8_t(v)});
    };
    // "II" announces little-endian and "MM" big-endian fields, as TIFF defines.
    b.insert(b.end(), little ? std::initializer_list<std::uint8_t>{'I', 'I'}
                             : std::initializer_list<std::uint8_t>{'M', 'M'});
    // 42 is the TIFF magic number, and 8 is the offset of the first directory, which starts right
    // after this 8-byte header.
    p16(42);
    p32(8);
    // Two directory entries follow, each of 12 bytes: tag, field type, count, then a 4-byte value
    // slot.
    p16(2);
    // Tag 256 is the image width and 257 the image length (height).
    for (auto [tag, value] : {std::pair{256u, w}, std::pair{257u, h}}) {
        p16(tag);
        p16(type);
        p32(1);
        // Type 3 (SHORT) puts the 16-bit value in the first half of the 4-byte slot and pads it
        // with zero; type 4 (LONG) fills the slot.
        if (type == 3) {
            p16(value);
            p16(0);
        } else {
            p32(value);
        }
    }
    // A next-directory offset of zero ends the directory chain.
    p32(0);
    return b;
}

TEST(DeclaredSize, HeadersAreReadWithoutDecoding) {
    Bytes bmp = test::encodeBmp(Bitmap(7, 5));
    Bytes topDownBmp = bmp;
    // Bytes 22 to 25 hold the BMP info header's signed height; 0xFFFFFFFB is -5 in two's
    // complement, and the size must still read as 5 high.
    topDownBmp[22] = 0xFB; // height -5: rows stored top down
    topDownBmp[23] = topDownBmp[24] = topDownBmp[25] = 0xFF;
    struct Case {
        const char* ext;
        Bytes header;
        std::optional<TSize> size;
    };
    // 70000 does not fit a SHORT, so those cases use LONG fields; the size reads back in full yet
    // is refused by checkDeclaredSize below.
    const Case cases[] = {
        {".BMP", bmp, TSize{7, 5}},
        {".BMP", topDownBmp, TSize{7, 5}},
        {".ICO", test::encodeIcon(16, 8), TSize{16, 8}},
        {".TIF", tiff(true, 640, 480), TSize{640, 480}},
        {".TIFF", tiff(false, 300, 200, 3), TSize{300, 200}},
        {".TIF", tiff(true, 70000, 70000), TSize{70000, 70000}},
        {".BMP", Bytes{'B', 'M', 0, 0}, std::nullopt},
        {".ICO", Bytes{0, 0, 1, 0, 5, 0}, std::nullopt}, // five entries promised, none there
        {".TIF", Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt},
        {".JPG", bmp, std::nullopt}, // no header reader: its decoder checks itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(declaredSize(c.ext, c.header), c.size) << c.ext;
    // A header that reads cleanly can still be too large; 40 zero bytes under a PNG name have no
    // readable header at all.
    EXPECT_EQ(checkDeclaredSize(".TIF", tiff(true, 70000, 70000)), HeaderCheck::TooLarge);
    EXPECT_EQ(checkDeclaredSize(".TIF", tiff(true, 640, 480)), HeaderCheck::Fits);
    EXPECT_EQ(checkDeclaredSize(".PNG", Bytes(40, 0)), HeaderCheck::Unreadable);
}

} // namespace
} // namespace orvel
