/*
 * Keeps TPicture's single owned Graphic. A copy clones the other picture's graphic, and each
 * mutator ends in changed(), which calls OnChange when it is set. bitmap() and setBitmap reuse an
 * existing BitmapGraphic found by dynamic_cast and otherwise install a new one. loadFromFile
 * replaces the graphic only when decoding succeeds.
 */
#include "imaging/picture.h"

#include "imaging/picture_formats.h"

namespace orvel {

// Only the graphic is cloned: the new picture starts with no OnChange, and construction notifies
// no one.
TPicture::TPicture(const TPicture& other)
    : graphic_(other.graphic_ ? other.graphic_->clone() : nullptr) {}

TPicture& TPicture::operator=(const TPicture& other) {
    assign(&other);
    return *this;
}

bool TPicture::holdsBitmap() const {
    return dynamic_cast<const BitmapGraphic*>(graphic_.get()) != nullptr;
}

Bitmap& TPicture::bitmap() {
    if (auto* b = dynamic_cast<BitmapGraphic*>(graphic_.get())) return b->bitmap();
    auto fresh = std::make_unique<BitmapGraphic>();
    BitmapGraphic* raw = fresh.get();
    graphic_ = std::move(fresh);
    changed();
    return raw->bitmap();
}

void TPicture::setGraphic(std::unique_ptr<Graphic> g) {
    graphic_ = std::move(g);
    changed();
}

void TPicture::setBitmap(Bitmap b) {
    if (auto* existing = dynamic_cast<BitmapGraphic*>(graphic_.get()))
        existing->bitmap() = std::move(b);
    else
        graphic_ = std::make_unique<BitmapGraphic>(std::move(b));
    changed();
}

void TPicture::assign(const TPicture* other) {
    // Self-assignment returns at once, with no clone and no notification.
    if (other == this) return;
    graphic_ = other && other->graphic_ ? other->graphic_->clone() : nullptr;
    changed();
}

void TPicture::clear() {
    graphic_.reset();
    changed();
}

LoadError TPicture::loadFromFile(const std::string& path) {
    DecodeResult result = PictureFormats::decodeFile(path);
    if (result.error != LoadError::None) return result.error;
    setGraphic(std::move(result.graphic));
    return LoadError::None;
}

// A picture with no OnChange set changes silently.
void TPicture::changed() {
    if (OnChange) OnChange();
}

} // namespace orvel
