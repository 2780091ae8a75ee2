#include "imaging/portrait_pair.h"

#include "base/byte_order.h"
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
    if (b.size() < 10 || std::memcmp(b.data(), "GIF8", 4) != 0) return std::nullopt;
    return TSize{int(LittleEndian(&b[6], 2)), int(LittleEndian(&b[8], 2))};
}

// The pixels of a prepared graphic: its own bitmap, else drawn on `color`.
const Bitmap& pixelsOf(const Graphic& g, TColor color, Bitmap& drawn) {
    if (const auto* plain = dynamic_cast<const BitmapGraphic*>(&g)) return plain->bitmap();
    drawn = Bitmap(g.width(), g.height(), color);
    g.drawOnto(drawn, 0, 0);
    return drawn;
}

} // namespace

std::optional<TSize> jpegFrameSize(FileBytes b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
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
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt; // no frame before the scan
        const std::size_t length = BigEndian(&b[at + 2], 2);
        if (length < 2) return std::nullopt;
        // Start-of-frame markers; C4, C8 and CC are tables and a reserved mark.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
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
    if (readPictureFile(path, bytes, size, kShapeHeadBytes) != LoadError::None) return std::nullopt;
    const FileBytes head{bytes.get(), size};
    std::optional<TSize> declared = format->declaredSize     ? format->declaredSize(head)
                                    : format->name == "JPEG" ? jpegFrameSize(head)
                                    : format->name == "GIF"  ? gifScreenSize(head)
                                                             : std::nullopt;
    if (declared && autoRotate && format->orientation == OrientationSource::Exif &&
        orientationSwapsAxes(exifOrientation(head)))
        std::swap(declared->cx, declared->cy);
    return declared;
}

PairCells PairCellsFor(TSize control) {
    const int gap = std::max(2, control.cx * kGapPerMille / 1000);
    const int left = std::max(0, (control.cx - gap) / 2);
    const int right = std::max(0, control.cx - gap - left);
    return {Bounds(0, 0, left, control.cy), Bounds(control.cx - right, 0, right, control.cy)};
}

Bitmap ComposePair(const std::array<const Bitmap*, 2>& pictures, const PairCells& cells,
                   TColor color, std::array<TRect, 2>& placed) {
    const int width = cells[1].Right, height = std::max(cells[0].Bottom, cells[1].Bottom);
    Bitmap out(width, height, color);
    for (std::size_t i = 0; i < 2; ++i) {
        const Bitmap& picture = *pictures[i];
        const TRect& cell = cells[i];
        const TRect at = Bounds(cell.Left + (cell.Width() - picture.width()) / 2,
                                cell.Top + (cell.Height() - picture.height()) / 2, picture.width(),
                                picture.height());
        placed[i] = Intersect(at, cell);
        const TRect& r = placed[i];
        if (r.IsEmpty()) continue;
        const std::size_t bytes = std::size_t(3 * r.Width());
        for (int y = r.Top; y < r.Bottom; ++y)
            std::memcpy(out.row(y) + 3 * r.Left, picture.row(y - at.Top) + 3 * (r.Left - at.Left),
                        bytes);
    }
    return out;
}

PreparedPair PreparePair(const PictureRequest& request, const std::string& partner) {
    PreparedPair pair;
    pair.cells = PairCellsFor({request.width, request.height});
    std::array<PreparedPicture, 2> halves;
    for (const std::size_t i : {std::size_t(1), std::size_t(0)}) {
        PictureRequest half = request;
        if (i == 1) half.fileName = partner;
        half.width = pair.cells[i].Width();
        halves[i] = PreparePicture(half);
        if (halves[i].error == LoadError::None && halves[i].graphic) continue;
        if (i == 1) {
            pair.partnerFailed = true;
        } else {
            pair.picture.error =
                halves[i].error == LoadError::None ? LoadError::Corrupt : halves[i].error;
            pair.picture.reason = std::move(halves[i].reason);
        }
        return pair;
    }
    try {
        std::array<Bitmap, 2> drawn;
        std::array<TRect, 2> placed;
        Bitmap composed = ComposePair({&pixelsOf(*halves[0].graphic, request.color, drawn[0]),
                                       &pixelsOf(*halves[1].graphic, request.color, drawn[1])},
                                      pair.cells, request.color, placed);
        for (std::size_t i = 0; i < 2; ++i) {
            const TRect& area = halves[i].area;
            pair.areas[i] = area.IsEmpty()
                                ? placed[i]
                                : Intersect(area.Offset(placed[i].Left, placed[i].Top), placed[i]);
        }
        pair.picture.graphic = std::make_unique<BitmapGraphic>(std::move(composed));
        pair.picture.replacingSteps = 1;
    } catch (const std::bad_alloc&) {
        pair.picture.error = LoadError::TooLarge;
    }
    return pair;
}

} // namespace orvel
