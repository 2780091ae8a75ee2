#pragma once

#include "gfx/graphic.h"

#include <functional>
#include <memory>
#include <string>

namespace orvel {

// Why a picture file could not be loaded. Loading never throws for bad input.
enum class LoadError {
    None,
    CannotOpen,    // missing, unreadable or a folder
    UnknownFormat, // no registered format for the extension, or the content is not that format
    Corrupt,       // truncated or damaged data
    TooLarge,      // declared size beyond kMaxPictureBytes
};

// The picture container: holds at most one graphic, takes copies, and
// raises OnChange after every change of its content.
class TPicture {
  public:
    TPicture() = default;
    TPicture(const TPicture& other);
    TPicture& operator=(const TPicture& other); // takes a copy; OnChange of *this is kept
    ~TPicture() = default;

    bool hasGraphic() const { return graphic_ != nullptr; }
    Graphic* graphic() { return graphic_.get(); }
    const Graphic* graphic() const { return graphic_.get(); }
    int width() const { return graphic_ ? graphic_->width() : 0; }
    int height() const { return graphic_ ? graphic_->height() : 0; }

    // The graphic as a bitmap. A graphic of another kind is replaced by a new
    // empty bitmap first (that change notifies too).
    Bitmap& bitmap();
    bool holdsBitmap() const;

    void setGraphic(std::unique_ptr<Graphic> g); // takes ownership; notifies
    void setBitmap(Bitmap b);                    // graphic becomes this bitmap; notifies
    void assign(const TPicture* other);          // copy, or clear for nullptr; notifies
    void clear();                                // no graphic; notifies
    // Hands the graphic over without notifying; the caller gives the picture
    // new content (and so its notification) at once.
    std::unique_ptr<Graphic> takeGraphic() { return std::move(graphic_); }

    // Loads by the format of the file's extension (PictureFormats), as the
    // file stores it: the orientation it names is left to the caller.
    // On failure the picture is unchanged.
    LoadError loadFromFile(const std::string& path);

    // Raised after each change; call changed() after editing bitmap() in place.
    std::function<void()> OnChange;
    void changed();

  private:
    std::unique_ptr<Graphic> graphic_;
};

} // namespace orvel
