#pragma once
// The picture formats the saver reads, as one table: each row names a
// format's extensions, its decoder, the header reader that checks its declared
// size before anything is decoded, whether composing flattens it onto the
// background colour, how its orientation is found, and whether folder entries
// pick it up. Adding a format means adding a row.

#include "gfx/graphic.h"
#include "gfx/rect.h"
#include "imaging/picture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvel {

using FileBytes = std::span<const std::uint8_t>;

// What a file says about its picture besides the pixels.
struct PictureMetadata {
    // How the stored rows map onto the upright picture.
    Orientation orientation = Orientation::Upright;
};

// What the caller of a decode wants besides the pixels.
struct DecodeRequest {
    // Turn the picture upright by its orientation right after decoding.
    bool upright = false;
    // Given the size in the file (upright when `upright` is set), the least
    // size the caller will show; a decoder that can decode at a reduced scale
    // (JPEG) decodes no larger than that needs. Empty: the full size.
    std::function<TSize(TSize stored)> wanted;
};

// Result of a decoder: a graphic, or why there is none.
struct DecodeResult {
    DecodeResult(std::unique_ptr<Graphic> g = nullptr, LoadError e = LoadError::None,
                 PictureMetadata m = {})
        : graphic(std::move(g)), error(e), metadata(m) {}
    std::unique_ptr<Graphic> graphic;
    LoadError error = LoadError::None;
    PictureMetadata metadata;
    // The size in the file whatever the scale decoded at (upright when the
    // picture was turned); 0 x 0 from a decoder means the graphic's size.
    TSize stored;
};

// Where a format's orientation comes from.
enum class OrientationSource {
    None,    // the format stores its rows upright
    Exif,    // the file's EXIF block, read beside the decoder
    Decoder, // the decoder reports it in its result's metadata
    Applied, // the decoder already hands over the upright picture
};

struct PictureFormat;

// Decodes a whole file in memory. Bad data is an error, never a crash.
using PictureDecoder = DecodeResult (*)(FileBytes file, const PictureFormat& format,
                                        const DecodeRequest& request);
// Decodes while it reads the file, never holding all of it.
using StreamDecoder = DecodeResult (*)(const std::string& path, const PictureFormat& format,
                                       const DecodeRequest& request);
// The size a header declares, or nothing when the header is not this format's.
using SizeReader = std::optional<TSize> (*)(FileBytes file);

struct PictureFormat {
    // The format's name; for formats the picture container decodes, the
    // container's own name of it.
    std::string_view name;
    // Upper case with the dot; unused places stay empty.
    std::array<std::string_view, 2> extensions;
    PictureDecoder decode;
    // Used for files instead of `decode` when set (JPEG: a large photo's file
    // is not held through its decode).
    StreamDecoder decodeStream;
    // nullptr: the decoder reads the declared size itself before it allocates.
    SizeReader declaredSize;
    // Drawn on the background colour before composing (transparency shows it).
    bool flattened;
    OrientationSource orientation;
    // The mask a folder entry of the picture list expands with ("" for none).
    std::string_view folderMask;
};

// A format outside the table, added by the installed platform (test
// platforms add some); decodes from the path.
using FileDecoder = DecodeResult (*)(const std::string& path);

// The picture container: what decodes the table's container formats and any
// format outside the table. The installed platform hands itself down as one,
// so that decoding never reaches up for the platform. Called from any thread.
class PictureContainer {
  public:
    virtual ~PictureContainer() = default;
    // Decodes a picture of the container's format `type` (a format table row's
    // name, "PNG"); unknown format when there is no container.
    virtual DecodeResult DecodeContainer(FileBytes file, std::string_view type);
    // A decoder for a format outside the table, by upper-case extension with
    // its dot; null for none (only test platforms add formats).
    virtual FileDecoder DecoderOf(std::string_view extension) const { return nullptr; }
};

namespace PictureFormats {

// Installs `container` (null: none, so container formats are unknown) and
// returns the one before. Installed before any picture worker exists.
PictureContainer* InstallContainer(PictureContainer* container);

std::span<const PictureFormat> all();
// The row of an upper-case extension with its dot, or nullptr.
const PictureFormat* find(std::string_view extension);
// Upper-case extension of a file name, dot included ("" when there is none).
std::string extensionOf(std::string_view fileName);

// The one road from a picture file to pixels: finds the row by the file's
// extension, refuses a file or declared size beyond the picture budget,
// reads the orientation where the row says, decodes, and turns the picture
// upright when asked. Lack of memory may throw std::bad_alloc.
DecodeResult decodeFile(const std::string& path, const DecodeRequest& request = {});
// The same for a file already in memory, of the format `extension`.
DecodeResult decodeBytes(FileBytes file, std::string_view extension,
                         const DecodeRequest& request = {});

} // namespace PictureFormats

} // namespace orvel
