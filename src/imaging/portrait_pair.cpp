/*
 * Works out a pair of pictures for one screen: header readers give a file's upright size without
 * decoding it, PairCellsFor splits the control into two cells with a gap, and LayOutPair centres
 * the two fitted pictures together across that gap. ComposePair copies their pixels onto one
 * control-sized bitmap. PreparePair ties these together: it prepares each half through
 * PreparePicture, lays out and composes the result, and maps each picture's own area into the
 * composed frame. No state is shared between calls.
 */
#include "imaging/portrait_pair.h"

#include "base/byte_order.h"
#include "imaging/declared_size.h"
#include "imaging/decoded_image.h"
#include "imaging/exif_orientation.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

// A JPEG's frame header follows its EXIF block (at most 64 KiB) and perhaps a
// colour profile; a head this long holds it in the files cameras write.
constexpr std::size_t kShapeHeadBytes = std::size_t(1) << 17;

// The gap between the halves, in thousandths of the control's width.
constexpr int kGapPerMille = 15;

// A GIF's logical screen, the size its frames are drawn on.
std::optional<TSize> gifScreenSize(FileBytes b) {
    // The logical screen's width and height are little-endian 16-bit values at bytes 6 and 8,
    // right after the six-byte signature and version, so ten bytes are needed.
    if (b.size() < 10 || std::memcmp(b.data(), "GIF8", 4) != 0) return std::nullopt;
    return TSize{int(LittleEndian(&b[6], 2)), int(LittleEndian(&b[8], 2))};
}

// The pixels of a prepared graphic: its own bitmap, else drawn on `color`.
const Bitmap& pixelsOf(const Graphic& g, TColor color, Bitmap& drawn) {
    // The returned reference may point into `drawn`, so the caller keeps `drawn` alive as long as
    // it uses the pixels.
    if (const auto* plain = dynamic_cast<const BitmapGraphic*>(&g)) return plain->bitmap();
    drawn = Bitmap(g.width(), g.height(), color);
    g.drawOnto(drawn, 0, 0);
    return drawn;
}

} // namespace

// Walks the segments from the start-of-image mark: each is FF, a marker byte and a big-endian
// length that counts its own two bytes. For example, an APP1 segment of length 0x1000 at offset 2
// moves the walk to offset 0x1004.
std::optional<TSize> jpegFrameSize(FileBytes b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
    // Four bytes must remain so that the marker and its length can be read.
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length follows
            at += 2;
            continue;
        }
        // End of image, or a scan starting before any frame header, means the head declares no
        // size.
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt; // no frame before the scan
        const std::size_t length = BigEndian(&b[at + 2], 2);
        if (length < 2) return std::nullopt;
        // Start-of-frame markers; C4, C8 and CC are tables and a reserved mark.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // A frame header holds the length, a precision byte, then height and width, so its
            // last size byte ends at at + 9.
            if (length < 7 || at + 9 > b.size()) return std::nullopt;
            const int h = int(BigEndian(&b[at + 5], 2)), w = int(BigEndian(&b[at + 7], 2));
            if (w == 0 || h == 0) return std::nullopt;
            return TSize{w, h};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<TSize> DeclaredUprightSize(const std::string& path, bool autoRotate) {
    const PictureFormat* format = PictureFormats::find(PictureFormats::extensionOf(path));
    if (!format) return std::nullopt;
    PictureMemory bytes;
    std::size_t size = 0;
    // Only the first 128 KiB is read, so every header reader below sees just this head.
    if (readPictureFile(path, bytes, size, kShapeHeadBytes) != LoadError::None) return std::nullopt;
    const FileBytes head{bytes.get(), size};
    // HEIF pictures are always turned as their container says, AVIF ones
    // when the show turns pictures upright.
    std::optional<TSize> declared = format->name == "HEIF" ? HeaderSize::heifUpright(head)
                                    : format->name == "AVIF" && autoRotate
                                        ? HeaderSize::avifUpright(head)
                                    : format->declaredSize   ? format->declaredSize(head)
                                    : format->name == "JPEG" ? jpegFrameSize(head)
                                    : format->name == "GIF"  ? gifScreenSize(head)
                                                             : std::nullopt;
    // A quarter-turn orientation swaps width and height. This applies only to formats that keep
    // their orientation in EXIF.
    if (declared && autoRotate && format->orientation == OrientationSource::Exif &&
        orientationSwapsAxes(exifOrientation(head)))
        std::swap(declared->cx, declared->cy);
    return declared;
}

PairCells PairCellsFor(TSize control) {
    // For a control 1920 wide: the gap is max(2, 28) = 28 and each cell is 946 wide, so the second
    // cell starts at 974. On an odd width the spare pixel goes to the right cell.
    const int gap = std::max(2, control.cx * kGapPerMille / 1000);
    const int left = std::max(0, (control.cx - gap) / 2);
    const int right = std::max(0, control.cx - gap - left);
    return {Bounds(0, 0, left, control.cy), Bounds(control.cx - right, 0, right, control.cy)};
}

PairLayout LayOutPair(TSize control, const std::array<TSize, 2>& sizes) {
    const PairCells halves = PairCellsFor(control);
    // The gap is recovered from the cells, so it matches PairCellsFor exactly.
    const int gap = halves[1].Left - halves[0].Right;
    std::array<TSize, 2> shown;
    for (std::size_t i = 0; i < 2; ++i)
        shown[i] = {std::clamp(sizes[i].cx, 0, halves[i].Width()),
                    std::clamp(sizes[i].cy, 0, halves[i].Height())};
    // The two pictures are centred as one block. With widths 600 and 800 on 1920: left = (1920 -
    // 1428) / 2 = 246 and the second picture starts at 874. Each picture is centred vertically on
    // its own.
    const int left = (control.cx - (shown[0].cx + gap + shown[1].cx)) / 2;
    const int right = left + shown[0].cx + gap;
    PairLayout layout;
    layout.placed = {Bounds(left, (control.cy - shown[0].cy) / 2, shown[0].cx, shown[0].cy),
                     Bounds(right, (control.cy - shown[1].cy) / 2, shown[1].cx, shown[1].cy)};
    // This is the gap's midpoint: in the example above, 874 - 28 + 14 = 860.
    const int middle = right - gap + gap / 2;
    layout.sides = {TRect{0, 0, middle, control.cy}, TRect{middle, 0, control.cx, control.cy}};
    return layout;
}

Bitmap ComposePair(const std::array<const Bitmap*, 2>& pictures, const PairLayout& layout,
                   TSize control, TColor color) {
    // Every byte of each three-byte-per-pixel row is written below, either from the background row
    // or from a picture, so no initial fill is needed.
    Bitmap out = Bitmap::uninitialized(control.cx, control.cy);
    // One row of the background, copied wherever no picture lies: each pixel
    // is written once.
    const Bitmap blank(control.cx, 1, color);
    std::array<TRect, 2> shown;
    std::array<TPoint, 2> from; // where each shown part starts in its picture
    for (std::size_t i = 0; i < 2; ++i) {
        const TRect& placed = layout.placed[i];
        const Bitmap& picture = *pictures[i];
        // The picture's middle where it is larger than its place.
        const TPoint middle{(picture.width() - placed.Width()) / 2,
                            (picture.height() - placed.Height()) / 2};
        TRect r = Intersect(placed, out.bounds());
        // The copy is clipped to both the output and the picture's own extent.
        r.Right = std::min(r.Right, placed.Left - middle.X + picture.width());
        r.Bottom = std::min(r.Bottom, placed.Top - middle.Y + picture.height());
        shown[i] = r;
        from[i] = {middle.X + r.Left - placed.Left, middle.Y + r.Top - placed.Top};
    }
    for (int y = 0; y < out.height(); ++y) {
        std::uint8_t* row = out.row(y);
        int x = 0; // the row is written up to here
        for (std::size_t i = 0; i < 2; ++i) {
            const TRect& r = shown[i];
            // Starting at `x` keeps a rectangle that begins before the written point from
            // overwriting pixels already copied.
            const int left = std::max(r.Left, x);
            if (y < r.Top || y >= r.Bottom || left >= r.Right) continue;
            std::memcpy(row + 3 * x, blank.row(0) + 3 * x, std::size_t(3 * (left - x)));
            std::memcpy(row + 3 * left,
                        pictures[i]->row(from[i].Y + y - r.Top) + 3 * (from[i].X + left - r.Left),
                        std::size_t(3 * (r.Right - left)));
            x = r.Right;
        }
        // This fills the rest of the row; a row crossing neither picture is blank throughout.
        std::memcpy(row + 3 * x, blank.row(0) + 3 * x, std::size_t(3 * (out.width() - x)));
    }
    return out;
}

PreparedPair PreparePair(const PictureRequest& request, const std::string& partner) {
    PreparedPair pair;
    const TSize control{request.width, request.height};
    const PairCells halves = PairCellsFor(control);
    std::array<PreparedPicture, 2> prepared;
    // The partner goes first. If either picture fails, the function returns at once, so after a
    // partner failure the first picture is never prepared. Each half gets its cell's width and the
    // full control height.
    for (const std::size_t i : {std::size_t(1), std::size_t(0)}) {
        PictureRequest half = request;
        if (i == 1) half.fileName = partner;
        half.width = halves[i].Width();
        prepared[i] = PreparePicture(half);
        if (prepared[i].error == LoadError::None && prepared[i].graphic) continue;
        if (i == 1) {
            pair.partnerFailed = true;
        } else {
            // A picture that reports no error but has no graphic counts as Corrupt.
            pair.picture.error =
                prepared[i].error == LoadError::None ? LoadError::Corrupt : prepared[i].error;
            pair.picture.reason = std::move(prepared[i].reason);
        }
        return pair;
    }
    try {
        std::array<Bitmap, 2> drawn;
        const std::array<const Bitmap*, 2> pictures = {
            &pixelsOf(*prepared[0].graphic, request.color, drawn[0]),
            &pixelsOf(*prepared[1].graphic, request.color, drawn[1])};
        const PairLayout layout =
            LayOutPair(control, {TSize{pictures[0]->width(), pictures[0]->height()},
                                 TSize{pictures[1]->width(), pictures[1]->height()}});
        Bitmap composed = ComposePair(pictures, layout, control, request.color);
        pair.sides = layout.sides;
        for (std::size_t i = 0; i < 2; ++i) {
            const TRect& area = prepared[i].area;
            const TRect& placed = layout.placed[i];
            // The prepared area is relative to the prepared picture, so it is shifted into the
            // placed rectangle and clipped to it. An empty area stands for the whole placed
            // rectangle.
            pair.areas[i] =
                area.IsEmpty() ? placed : Intersect(area.Offset(placed.Left, placed.Top), placed);
        }
        pair.picture.graphic = std::make_unique<BitmapGraphic>(std::move(composed));
        pair.picture.replacingSteps = 1;
    } catch (const std::bad_alloc&) {
        pair.picture.error = LoadError::TooLarge;
    }
    return pair;
}

} // namespace orvel
