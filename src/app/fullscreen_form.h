#pragma once
// The show window: covers the screen, black, borderless and on top; hosts the
// slideshow driver, starts the music, tells the desktop a saver runs and hides
// the pointer. It watches the input of the whole application through the
// loop's message hook and ends the show on the input the settings name, once
// the screen-saver password (where one is in force) has been given.
//
// With several monitors the form has one window and slideshow driver per
// monitor, each starting at another picture of the same list (in list order
// one entry further, in random order a picture none of the others started
// at, while the list has one); the first window is the main one (the
// password dialog's owner). Input in any of them goes through the one hook,
// so the show ends once for all of them, and the music plays once. A screen-saver daemon instead
// lends one window per monitor to one saver each; only the saver on the first monitor plays music.
//
// Threads: main thread only (handlers are called by the loop).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/show_input.h"
#include "app/show_remote.h"
#include "platform/display_server.h"
#include "platform/screen_host.h"
#include "settings/saver_setting.h"
#include "show/run_orvelscreen.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace orvel {

// Tells the desktop whether a screen saver runs (stopping false: it runs) and,
// with touchCursor, hides the pointer while it runs and shows it at the end.
void SetSaverRunning(bool stopping, bool touchCursor);

// How many mouse moves a period of the mouse timer tolerates.
inline constexpr int kMouseMovesPerPeriod = 6;

class TFullscreenForm {
  public:
    // Creates the window hidden, or, with a lent window, draws into that one
    // (whose owner keeps its input, pointer and locking). Check Created().
    TFullscreenForm(DisplayServer& display, const TSaverSetting& settings, HWND lentWindow = 0,
                    EventLoop& loop = EventLoop::Main());
    ~TFullscreenForm();
    TFullscreenForm(const TFullscreenForm&) = delete;
    TFullscreenForm& operator=(const TFullscreenForm&) = delete;

    bool Created() const { return !FScreens.empty(); }
    bool Visible() const { return Created() && FScreens.front()->Window->Visible(); }
    // Maps the windows, the main one last (it takes the focus), then FormShow.
    void Show();
    // FormClose, then the application's loop ends.
    void Close();

    // The playlist's operations, called at show and close when they are set.
    std::function<void()> StartBackgroundMusic, ClearMusic, StopMusic;

    // Handlers, public for the loop and for tests.
    void FormCreate();
    void FormShow();
    void FormClose();
    void MouseTimerTimer();
    void ApplicationEvents1Message(const TMessage& message, bool& handled);
    void TryEndShow();
    // The show's controls (Next, Previous, Pause: show_input.h says which
    // keys ask for them, and when) on every monitor's slideshow.
    void SteerShow(ShowCommand command);
    // Hides the main monitor's picture from every show, then every monitor
    // moves on as the Next control does.
    void HideShownPicture();
    // The picture list changed under the show: every monitor's slideshow follows.
    void FollowList(const ListEdit& edit);

    int MouseMoveAllowance() const { return FMouseMoveAllowance; }
    // The window, driver and host of a monitor's part of the show (in the
    // order of Desktop::Screens()), the main window's by default.
    NativeWindow* Window(std::size_t monitor = 0) const {
        return monitor < FScreens.size() ? FScreens[monitor]->Window.get() : nullptr;
    }
    TRunOrvelscreen* Runner(std::size_t monitor = 0) const {
        return monitor < FScreens.size() ? FScreens[monitor]->Runner.get() : nullptr;
    }
    ScreenHost* Host(std::size_t monitor = 0) const {
        return monitor < FScreens.size() ? FScreens[monitor]->Host.get() : nullptr;
    }
    std::size_t MonitorCount() const { return FScreens.size(); }

  private:
    // One monitor's part of the show; members go in reverse order, the
    // driver before its host and the host before its window.
    struct Screen {
        std::unique_ptr<NativeWindow> Window;
        std::unique_ptr<ScreenHost> Host;
        std::unique_ptr<TRunOrvelscreen> Runner;
    };
    void AddScreen(std::unique_ptr<NativeWindow> window);
    // The driver of `screen`, the window of monitor `index`.
    void StartSlideshow(Screen& screen, std::size_t index);
    // A monitor plugged in during the show gets a window and slideshow of its
    // own; one unplugged leaves its window where it was, out of sight.
    void AddNewMonitors();
    bool PlaysMusic() const;
    void WindowMessage(Screen& screen, const TMessage& message);

    DisplayServer& FDisplayServer;
    const TSaverSetting& FSettings;
    EventLoop& FLoop;
    bool FLent;
    // The pictures the monitors' slideshows started at, so that in random
    // order they start apart; outlives the drivers.
    std::vector<std::string> FFirstPictures;
    std::vector<std::unique_ptr<Screen>> FScreens; // the main one first
    // With RemoteControl on, from the show's start to its close.
    std::unique_ptr<ShowRemote> FRemote;
    TTimer MouseTimer;
    // A display that does not tell of a lent window's new size (the window's
    // owner tells nothing) leaves the show to look now and then.
    TTimer FSizeWatch;
    std::size_t FMonitorsSeen = 0;
    int FHookId = 0;
    int FMouseMoveAllowance = kMouseMovesPerPeriod;
    bool FShown = false;
    bool FClosed = false;
};

// Show mode's main window and loop: opens the display, runs the show until
// its window closes. XSCREENSAVER_WINDOW, when it names a window, is drawn
// into instead of a window of our own. Returns at once without a display.
void RunFullscreenForm();

} // namespace orvel
