/*
 * Emulates a display in memory: each window's picture is a bitmap that Present fills with a
 * frame's dirty rectangles and FollowHostSize resizes to a size a test set. The display hands out
 * windows with handles counting up from 0x100, serves as the loop's wake source while it lives,
 * and turns a termination signal into WM_CLOSE for the first attached window.
 */
#include "headless/headless_platform.h"

#include <algorithm>
#include <cstring>

namespace orvel {

HeadlessWindow::HeadlessWindow(EventLoop& loop, const std::vector<TRect>& monitors, TSize size,
                               HWND handle, bool ownsInput, std::optional<std::size_t> monitor)
    : FLoop(loop), FMonitors(monitors), FScreen(size.cx, size.cy, 0), FHandle(handle),
      FOwnsInput(ownsInput), FMonitor(monitor) {}

void HeadlessWindow::Present(const Bitmap& frame, std::span<const TRect> rects) {
    // Clipping to the overlap of both bitmaps keeps every row copy inside each of them, even when
    // their sizes differ.
    const TRect both = Intersect(FScreen.bounds(), frame.bounds());
    for (const TRect& rect : rects) {
        const TRect r = Intersect(rect.Normalized(), both);
        if (r.IsEmpty()) continue;
        // Three bytes a pixel: a rect from x 10 to 20 copies 30 bytes starting at byte 30 of row
        // y.
        for (int y = r.Top; y < r.Bottom; ++y)
            std::memcpy(FScreen.row(y) + 3 * r.Left, frame.row(y) + 3 * r.Left,
                        3 * std::size_t(r.Width()));
    }
}

bool HeadlessWindow::FollowHostSize() {
    // Nothing happens until a test sets a host size that differs from the client size; false tells
    // the caller no resize took place.
    if (!FHostSize || *FHostSize == ClientSize()) return false;
    Bitmap grown(FHostSize->cx, FHostSize->cy, 0);
    // Only the top-left overlap survives: 640 x 480 grown to 800 x 600 keeps every old pixel and
    // leaves the new strip black.
    const TRect kept = Intersect(grown.bounds(), FScreen.bounds());
    for (int y = kept.Top; y < kept.Bottom; ++y)
        std::memcpy(grown.row(y), FScreen.row(y), 3 * std::size_t(kept.Width()));
    FScreen = std::move(grown);
    // Width goes in the low 16 bits and height above them, so 800 x 600 gives 800 | (600 << 16);
    // without a handler the bitmap still resizes but nothing is posted.
    if (OnMessage)
        FLoop.PostMessage({WM_SIZE, 0, LPARAM(FHostSize->cx) | (LPARAM(FHostSize->cy) << 16)},
                          OnMessage);
    return true;
}

HeadlessDisplay::HeadlessDisplay(EventLoop& loop, HeadlessDesktop& desktop)
    : FLoop(loop), FDesktop(desktop) {
    FLoop.SetWakeSource(this);
}

HeadlessDisplay::~HeadlessDisplay() {
    FLoop.SetWakeSource(nullptr);
}

TRect HeadlessDisplay::Monitor(std::size_t index) const {
    const std::vector<TRect>& monitors = FDesktop.Monitors;
    if (monitors.empty()) return {0, 0, 640, 480};
    // Indexes past the end clamp to the last monitor: index 5 on a desktop of two monitors gives
    // the second.
    return monitors[std::min(index, monitors.size() - 1)];
}

std::unique_ptr<NativeWindow> HeadlessDisplay::CreateFullScreen(const std::string&,
                                                                std::size_t monitor) {
    const TRect area = Monitor(monitor);
    return std::make_unique<HeadlessWindow>(
        FLoop, FDesktop.Monitors, TSize{area.Width(), area.Height()}, FNextHandle++, true, monitor);
}

std::unique_ptr<NativeWindow> HeadlessDisplay::CreateChild(HWND parent) {
    if (parent == 0) return nullptr;
    const TRect area = Monitor(0);
    return std::make_unique<HeadlessWindow>(
        FLoop, FDesktop.Monitors, TSize{area.Width(), area.Height()}, FNextHandle++, true, 0);
}

std::unique_ptr<NativeWindow> HeadlessDisplay::CreatePlain(const std::string&,
                                                           const TRect& bounds) {
    return std::make_unique<HeadlessWindow>(
        FLoop, FDesktop.Monitors, TSize{bounds.Width(), bounds.Height()}, FNextHandle++, true, 0);
}

std::unique_ptr<NativeWindow> HeadlessDisplay::Adopt(HWND window) {
    // The adopted window keeps the given handle but does not own input, so Send drops input
    // messages meant for it.
    if (window == 0) return nullptr;
    const TRect area = Monitor(0);
    return std::make_unique<HeadlessWindow>(FLoop, FDesktop.Monitors,
                                            TSize{area.Width(), area.Height()}, window, false, 0);
}

void HeadlessDisplay::Attach(NativeWindow* window) {
    FWindows.push_back(window);
}

void HeadlessDisplay::Detach(NativeWindow* window) {
    std::erase(FWindows, window);
}

bool HeadlessDisplay::TakeQuitRequest() {
    if (!FSignals.Take()) return false;
    if (!FWindows.empty() && FWindows.front()->OnMessage)
        FLoop.PostMessage({WM_CLOSE, 0, 0}, FWindows.front()->OnMessage);
    return true;
}

void HeadlessDisplay::Wait(int timeoutMs) {
    // A request already pending skips the wait, so its WM_CLOSE is not held up by the timeout;
    // otherwise a signal arriving wakes the wait through its descriptor and the second check takes
    // it.
    if (!TakeQuitRequest()) {
        std::vector<int> descriptors = FLoop.WatchedDescriptors();
        descriptors.insert(descriptors.end(), {FWake.Descriptor(), FSignals.Descriptor()});
        WaitReadable(descriptors, timeoutMs);
        TakeQuitRequest();
    }
    // Cleared on every path so that the next Wait blocks again instead of returning at once.
    FWake.Clear();
}

void HeadlessDisplay::Wake() {
    FWake.Set();
}

void HeadlessDisplay::Send(NativeWindow& window, const TMessage& message) {
    if (!window.OnMessage) return;
    const bool input = message.Msg >= WM_KEYDOWN && message.Msg <= WM_MOUSEWHEEL;
    // Input is withheld from windows that do not own it; other messages still reach them.
    if (input && !window.OwnsInput()) return;
    FLoop.PostMessage(message, window.OnMessage);
}

HeadlessPlatform::HeadlessPlatform(TSize screen) {
    FDesktop.Monitors = {Bounds(0, 0, screen.cx, screen.cy)};
}

std::unique_ptr<DisplayServer> HeadlessPlatform::OpenDisplay(EventLoop& loop) {
    auto display = std::make_unique<HeadlessDisplay>(loop, FDesktop);
    if (!display->Ok()) return nullptr;
    return display;
}

} // namespace orvel
