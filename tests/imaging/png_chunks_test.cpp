/*
 * Checks pngHoldsPicture, which judges from the chunk structure alone whether PNG bytes hold a
 * picture. Files are assembled from test helpers: pngStart gives the signature and IHDR for a size
 * and colour type, pngChunk builds one chunk, and joined concatenates pieces. The cases require
 * the signature, a whole IHDR of full length coming first, every chunk whole up to the image data,
 * PLTE before IDAT for a palette image, and an IDAT at all. Chunk CRCs are not checked, and image
 * data cut short with no IEND after it is still accepted.
 */
#include "imaging/png_chunks.h"

#include "support/picture_files.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::Bytes;
using test::joined;
using test::pngChunk;
using test::pngStart;

TEST(PngChunks, APictureNeedsItsChunksWholeUpToItsImageData) {
    const Bytes idat = pngChunk("IDAT", Bytes(20, 0x55));
    const Bytes plte = pngChunk("PLTE", Bytes(6, 0x80));
    const Bytes iend = pngChunk("IEND", {});
    // Colour type 2 is truecolour RGB and type 3 palette-indexed, as PNG defines.
    const Bytes rgb = pngStart(15, 14, 2);
    const Bytes palette = pngStart(15, 14, 3);
    // The first 8 bytes of any PNG are its signature, before the IHDR chunk.
    const Bytes signature(rgb.begin(), rgb.begin() + 8);
    Bytes wrongSignature = joined({rgb, idat, iend});
    // Byte 1 is the signature's 'P'; lowercasing it breaks the signature while leaving the chunks
    // intact.
    wrongSignature[1] = 'p';
    // Each case names the damage, the bytes and whether they still hold a picture.
    const struct {
        const char* name;
        Bytes file;
        bool holds;
    } cases[] = {
        {"true colour", joined({rgb, idat, iend}), true},
        {"palette", joined({palette, plte, pngChunk("tRNS", Bytes(2)), idat, iend}), true},
        {"CRCs are not checked", joined({rgb, pngChunk("tEXt", {'a', 0}, true), idat}), true},
        {"image data cut short, no IEND", joined({rgb, pngChunk("IDAT", {}, false, 900)}), true},
        // The file that kept the decoder reading past its end for good.
        {"palette without PLTE or IDAT",
         joined({palette, pngChunk("vLTE", Bytes(48, 7)), pngChunk("tRNS", Bytes(16), true)}),
         false},
        {"palette without PLTE", joined({palette, idat, iend}), false},
        {"PLTE after the image data", joined({palette, idat, plte, iend}), false},
        {"no IDAT", joined({rgb, iend}), false},
        {"no IDAT nor IEND", joined({rgb, pngChunk("tEXt", {'a', 0})}), false},
        {"a chunk runs past the end",
         joined({rgb, pngChunk("tRNS", Bytes(6), true, 200), idat, iend}), false},
        {"a length beyond any chunk's",
         joined({rgb, pngChunk("tEXt", {}, false, 0x80000000), idat}), false},
        {"IHDR cut short", Bytes(rgb.begin(), rgb.end() - 2), false},
        {"IHDR not first", joined({signature, plte, Bytes(rgb.begin() + 8, rgb.end()), idat}),
         false},
        {"IHDR too short", joined({signature, pngChunk("IHDR", Bytes(9)), idat}), false},
        {"wrong signature", wrongSignature, false},
        {"signature only", signature, false},
        {"empty", {}, false},
    };
    // The case name is printed with a failure, since the cases differ only in their bytes.
    for (const auto& c : cases)
        EXPECT_EQ(pngHoldsPicture(c.file), c.holds) << c.name;
}

} // namespace
} // namespace orvel
