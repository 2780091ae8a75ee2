#pragma once
// The platform without a display: windows are bitmaps in memory, the loop
// waits for a wake-up or a termination signal (which closes the main window,
// the first attached), the desktop remembers what it was told. It serves
// tests of the shell's windows and machines without a display. Test platforms derive from it to add
// what they need (a picture decoder, a media player) and install themselves.

#include <optional>
#include <vector>

#include "os/termination_signals.h"
#include "os/wake_event.h"
#include "platform/headless_desktop.h"
#include "platform/platform.h"

namespace orvel {

// A window whose screen is a bitmap of its client size.
class HeadlessWindow final : public NativeWindow {
  public:
    HeadlessWindow(EventLoop& loop, const std::vector<TRect>& monitors, TSize size, HWND handle,
                   bool ownsInput, std::optional<std::size_t> monitor);

    TSize ClientSize() const override { return {FScreen.width(), FScreen.height()}; }
    void Show() override { FVisible = true; }
    void Hide() override { FVisible = false; }
    bool Visible() const override { return FVisible; }
    bool OwnsInput() const override { return FOwnsInput; }
    void Present(const Bitmap& frame, std::span<const TRect> rects) override;
    bool HostAlive() const override { return FHostAlive; }
    bool FollowHostSize() override;
    std::vector<TRect> CurrentMonitors() const override { return FMonitors; }
    std::optional<std::size_t> MonitorIndex() const override { return FMonitor; }
    HWND Handle() const override { return FHandle; }

    // What the window shows: the pixels presented so far, black elsewhere.
    const Bitmap& Screen() const { return FScreen; }
    // The host's side of a test: its size changes (taken at the next
    // FollowHostSize, which posts WM_SIZE as a display would), or it goes away.
    void SetHostSize(TSize size) { FHostSize = size; }
    void SetHostAlive(bool alive) { FHostAlive = alive; }

  private:
    EventLoop& FLoop;
    const std::vector<TRect>& FMonitors; // the desktop's, as they are now
    Bitmap FScreen;
    HWND FHandle;
    bool FOwnsInput;
    bool FVisible = false;
    bool FHostAlive = true;
    std::optional<TSize> FHostSize;
    std::optional<std::size_t> FMonitor;
};

class HeadlessDisplay final : public DisplayServer {
  public:
    // Full-screen windows take their monitor's size, others the first's; a
    // desktop of no monitors has one of 640 x 480.
    HeadlessDisplay(EventLoop& loop, HeadlessDesktop& desktop);
    ~HeadlessDisplay() override; // gives the loop its own wait back
    // False when the system had no wake-up descriptor to spare.
    bool Ok() const { return FWake.Ok(); }

    std::unique_ptr<NativeWindow> CreateFullScreen(const std::string& caption,
                                                   std::size_t monitor) override;
    std::unique_ptr<NativeWindow> CreateChild(HWND parent) override;
    std::unique_ptr<NativeWindow> CreatePlain(const std::string& caption,
                                              const TRect& bounds) override;
    std::unique_ptr<NativeWindow> Adopt(HWND window) override;
    void Attach(NativeWindow* window) override;
    void Detach(NativeWindow* window) override;
    void Wait(int timeoutMs) override;
    void Wake() override;

    // Queues `message` for an attached window, as input arriving would.
    void Send(NativeWindow& window, const TMessage& message);

  private:
    EventLoop& FLoop;
    HeadlessDesktop& FDesktop;
    // The desktop's monitor `index`, or the first.
    TRect Monitor(std::size_t index) const;
    // A SIGTERM or SIGINT taken posts WM_CLOSE to the main window; true when
    // one was taken.
    bool TakeQuitRequest();
    HWND FNextHandle = 0x100;
    WakeEvent FWake;
    TerminationSignals FSignals;
    std::vector<NativeWindow*> FWindows; // attached, the main one first
};

class HeadlessPlatform : public Platform {
  public:
    // One monitor of `screen`'s size; tests may set Desk().Monitors.
    explicit HeadlessPlatform(TSize screen = {640, 480});
    std::unique_ptr<DisplayServer> OpenDisplay(EventLoop& loop) override;
    Desktop& GetDesktop() override { return FDesktop; }
    HeadlessDesktop& Desk() { return FDesktop; }

  private:
    HeadlessDesktop FDesktop;
};

} // namespace orvel
