// The back ends this build has, and the choice among them. A new back end is
// a folder beside sdl/ and one row here.

#include <cstdlib>
#include <string_view>

#include "headless/headless_platform.h"
#include "platform/platform.h"
#include "sdl/sdl_platform.h"

namespace orvel {
namespace {

struct BackEnd {
    std::string_view name;
    Platform& (*get)();
};

Platform& Headless() {
    static HeadlessPlatform headless;
    return headless;
}

// The first row is the default.
constexpr BackEnd kBackEnds[] = {
    {"sdl", []() -> Platform& { return TheSdlPlatform(); }},
    {"headless", Headless},
};

Platform& Choose() {
    const char* wanted = std::getenv("ORVEL_PLATFORM");
    if (wanted && *wanted)
        for (const BackEnd& row : kBackEnds)
            if (row.name == wanted) return row.get();
    return kBackEnds[0].get();
}

} // namespace

Platform& ChoosePlatform() {
    static Platform& chosen = Choose();
    InstallPlatform(&chosen);
    return chosen;
}

std::unique_ptr<DisplayServer> OpenPlatform(EventLoop& loop) {
    return ChoosePlatform().OpenDisplay(loop);
}

} // namespace orvel
