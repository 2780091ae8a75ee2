// The decoding helper: started by the saver with a socket as descriptor 3,
// it readies the picture formats, confines itself and then prepares each
// picture the saver hands it (see imaging/picture_helpers.h).

#include "imaging/picture_formats.h"
#include "imaging/picture_helpers.h"
#include "os/helper_process.h"
#include "os/library_output.h"
#include "sdl/sdl_pictures.h"

#include <cstdlib>

namespace {

class SdlContainer final : public orvel::PictureContainer {
  public:
    orvel::DecodeResult DecodeContainer(orvel::FileBytes file, std::string_view type) override {
        return orvel::decodeWithSdlImage(file, type);
    }
};

} // namespace

int main() {
    using namespace orvel;
    // Everything the decoders load of their own is loaded before the
    // allow-list forbids opening files.
    prepareSdlPictures();
    static SdlContainer container;
    PictureFormats::InstallContainer(&container);
    if (!ConfineHelper(PictureHelperLimits())) {
        WriteLogLine("the decoding helper cannot confine itself");
        return 2;
    }
    // No exit handlers: the saver reads nothing after the last picture.
    std::_Exit(ServePictures());
}
