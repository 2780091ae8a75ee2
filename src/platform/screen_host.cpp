/*
 * Hosts the controls on a native window: repaint requests are folded into one posted Update, and
 * painted regions are sent to the window as rectangles.
 */
#include "platform/screen_host.h"

#include <vector>

namespace orvel {
namespace {

// Beyond this many pieces one bounding rectangle costs the server less than
// a request per piece; the extra pixels in it are unchanged ones.
constexpr std::size_t kMaxPresentedPieces = 32;

} // namespace

ScreenHost::ScreenHost(NativeWindow& window, EventLoop& loop, TColor color)
    : ControlHost(window.ClientSize().cx, window.ClientSize().cy, color), FWindow(window),
      FLoop(loop), FSelf(std::make_shared<ScreenHost*>(this)) {}

ScreenHost::~ScreenHost() = default;

void ScreenHost::HandleWindowMessage(const TMessage& message) {
    if (message.Msg == WM_SIZE) {
        const TSize size = FWindow.ClientSize();
        if (size.cx != ClientWidth() || size.cy != ClientHeight()) SetClientSize(size.cx, size.cy);
        Invalidate();
    } else if (message.Msg == WM_PAINT) {
        Invalidate();
    }
}

void ScreenHost::requestPaint() {
    // Requests made while one is queued fold into it. The flag is cleared before Update, so a
    // request made during painting queues a new one.
    if (FPaintQueued) return;
    FPaintQueued = true;
    std::weak_ptr<ScreenHost*> self = FSelf;
    FLoop.Post([self] {
        if (auto host = self.lock()) {
            (*host)->FPaintQueued = false;
            (*host)->Update();
        }
    });
}

void ScreenHost::present(const Region& area) {
    if (area.empty()) return;
    std::vector<TRect> pieces;
    for (const Region::Band& band : area.bands()) {
        for (const Region::Span& span : area.spans(band))
            pieces.push_back(TRect{span.left, band.top, span.right, band.bottom});
        // The count is checked after each band, so the list may pass 32 inside a band before it is
        // swapped for the bounds.
        if (pieces.size() > kMaxPresentedPieces) {
            pieces.assign(1, area.bounds());
            break;
        }
    }
    FWindow.Present(Surface(), pieces);
    // The first present's loop time is taken only while the counter is still zero.
    if (FPresents++ == 0) FFirstPresentTime = FLoop.Now();
}

} // namespace orvel
