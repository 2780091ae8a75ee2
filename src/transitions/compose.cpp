#include "transitions/orvelscreen.h"

namespace orvel {

void TCustomOrvelscreen::LoadPictureFile(const std::string&) {}
LoadError TCustomOrvelscreen::LoadByExtension(const std::string&, const std::string&) { return LoadError::UnknownFormat; }
void TCustomOrvelscreen::FlattenPicture(const std::string&) {}
void TCustomOrvelscreen::FitToControl(bool) {}
void TCustomOrvelscreen::PlaceRandomly() {}
void TCustomOrvelscreen::CompositeCaption() {}
void TCustomOrvelscreen::KeepLastPicture() {}
void TCustomOrvelscreen::FramePicture() {}
void TCustomOrvelscreen::DrawCaption(Bitmap&) {}
void TCustomOrvelscreen::TakePicture(Bitmap b) { FPicture->setBitmap(std::move(b)); }

} // namespace orvel
