#pragma once
// The on-screen host of the windowless controls: it paints them into its
// client-size surface and puts exactly the painted area on the window. A
// requested repaint runs at the loop's next turn; an immediate Update presents
// before it returns. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/native_window.h"
#include "ui/control.h"
#include "ui/event_loop.h"

namespace orvel {

class ScreenHost final : public ControlHost {
  public:
    ScreenHost(NativeWindow& window, EventLoop& loop, TColor color);
    ~ScreenHost() override;

    // The window messages a host answers: WM_PAINT (the window was uncovered:
    // repaint it all) and WM_SIZE (follow the new client size). Others are ignored.
    void HandleWindowMessage(const TMessage& message);

    // Presents so far, and the loop time of the first one (0 before it).
    int Presents() const { return FPresents; }
    std::uint32_t FirstPresentTime() const { return FFirstPresentTime; }

  protected:
    void requestPaint() override;
    void present(const Region& area) override;

  private:
    NativeWindow& FWindow;
    EventLoop& FLoop;
    bool FPaintQueued = false;
    // Dropped when the host goes, so a repaint still queued then does nothing.
    std::shared_ptr<ScreenHost*> FSelf;
    int FPresents = 0;
    std::uint32_t FFirstPresentTime = 0;
};

} // namespace orvel
