#include "app/show_input.h"

#include <algorithm>
#include <iterator>

namespace orvel {
namespace {

using enum ShowCommand;
constexpr ShowStage kWatch = ShowStage::Watch;
constexpr ShowStage kWindow = ShowStage::Window;

// Any wParam.
constexpr WPARAM kAny = ~WPARAM(0);

using Switch = bool TSaverSetting::*;
constexpr Switch kKeys = &TSaverSetting::KeyboardPress;
constexpr Switch kControls = &TSaverSetting::ShowControls;
constexpr Switch kMoves = &TSaverSetting::MouseMove;
constexpr Switch kButtons = &TSaverSetting::MousePress;
constexpr Switch kPointer = &TSaverSetting::ShowCursor;

enum Flags : std::uint8_t {
    kPlain = 0,
    kConsumed = 1,  // no window sees the message
    kPressOnly = 2, // a held key's auto-repeat does not count
};

struct Row {
    ShowStage stage;
    UINT msg;
    WPARAM wParam; // the key or system command, or kAny
    Switch needs;  // a setting that must be on, or none
    Switch blocks; // a setting that must be off, or none
    ShowCommand command;
    std::uint8_t flags = kPlain;
};

// At most one row meets a message under any settings (AllExclusive).
// clang-format off
constexpr Row kRows[] = {
    // stage  message           wParam         needs      blocks    command
    {kWindow, WM_CLOSE,         kAny,          nullptr,   nullptr,  Close},
    {kWindow, WM_PAINT,         kAny,          nullptr,   nullptr,  HostMessage},
    {kWindow, WM_SIZE,          kAny,          nullptr,   nullptr,  HostMessage},
    {kWindow, WM_DISPLAYCHANGE, kAny,          nullptr,   nullptr,  HostChanged},
    {kWindow, WM_MOUSEMOVE,     kAny,          nullptr,   nullptr,  PointerMove},
    {kWindow, WM_LBUTTONDOWN,   kAny,          nullptr,   nullptr,  PointerDown},
    {kWindow, WM_LBUTTONUP,     kAny,          nullptr,   nullptr,  PointerUp},
    // Where keys end the show, any key does, and still reaches its window.
    {kWatch,  WM_KEYDOWN,       kAny,          kKeys,     nullptr,  End},
    {kWatch,  WM_SYSKEYDOWN,    kAny,          kKeys,     nullptr,  End},
    // Where they do not, the controls steer it; a held space pauses once, and a
    // held hide key hides only the picture it was pressed on.
    {kWatch,  WM_KEYDOWN,       VK_RIGHT,      kControls, kKeys,    Next},
    {kWatch,  WM_KEYDOWN,       VK_LEFT,       kControls, kKeys,    Previous},
    {kWatch,  WM_KEYDOWN,       VK_SPACE,      kControls, kKeys,    Pause,         kPressOnly},
    {kWatch,  WM_KEYDOWN,       VK_DELETE,     kControls, kKeys,    Hide,          kPressOnly},
    {kWatch,  WM_KEYDOWN,       VK_H,          kControls, kKeys,    Hide,          kPressOnly},
    {kWatch,  WM_SYSCOMMAND,    SC_SCREENSAVE, nullptr,   nullptr,  KeepShowing,   kConsumed},
    // The mouse ends the show only while the pointer is hidden; the middle
    // button and the wheel never do.
    {kWatch,  WM_MOUSEMOVE,     kAny,          kMoves,    kPointer, EndAfterMoves},
    {kWatch,  WM_LBUTTONDOWN,   kAny,          kButtons,  kPointer, End,           kConsumed},
    {kWatch,  WM_RBUTTONDOWN,   kAny,          kButtons,  kPointer, End,           kConsumed},
};
// clang-format on

// Two rows never meet the same message: they differ in stage, message or key,
// or one needs a setting the other needs off.
constexpr bool Exclusive(const Row& a, const Row& b) {
    return a.stage != b.stage || a.msg != b.msg ||
           (a.wParam != kAny && b.wParam != kAny && a.wParam != b.wParam) ||
           (a.needs && a.needs == b.blocks) || (b.needs && b.needs == a.blocks);
}
constexpr bool AllExclusive() {
    for (auto a = std::begin(kRows); a != std::end(kRows); ++a)
        for (auto b = a + 1; b != std::end(kRows); ++b)
            if (!Exclusive(*a, *b)) return false;
    return true;
}
static_assert(AllExclusive(), "the order of the rows must not matter");

static_assert(std::none_of(std::begin(kRows), std::end(kRows),
                           [](const Row& r) {
                               return r.stage == kWindow && (r.needs || r.blocks || r.flags);
                           }),
              "a window's own messages do not depend on the settings");

bool Meets(const Row& row, ShowStage stage, const TMessage& message,
           const TSaverSetting& settings) {
    return row.stage == stage && row.msg == message.Msg &&
           (row.wParam == kAny || row.wParam == message.WParam) &&
           (!row.needs || settings.*row.needs) && (!row.blocks || !(settings.*row.blocks)) &&
           (!(row.flags & kPressOnly) || !(message.LParam & kKeyWasDown));
}

} // namespace

ShowAction LookUpShowInput(ShowStage stage, const TMessage& message,
                           const TSaverSetting& settings) {
    for (const Row& row : kRows)
        if (Meets(row, stage, message, settings))
            return {row.command, (row.flags & kConsumed) != 0};
    return {};
}

void SteerSlideshow(TRunOrvelscreen& runner, ShowCommand command) {
    switch (command) {
    case ShowCommand::Next:
        runner.ShowNext();
        break;
    case ShowCommand::Previous:
        runner.ShowPrevious();
        break;
    case ShowCommand::Pause:
        runner.TogglePause();
        break;
    default:
        break;
    }
}

} // namespace orvel
