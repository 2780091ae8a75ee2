#pragma once
// The preview window: a child of the window the display settings hand over,
// its client area over the whole of that window, running the slideshow in
// preview mode (no caption, no music, no pointer or input handling, no
// password). Without a window to live in it opens as a plain framed window.
// It ends when its host window goes away or its own window is closed.
//
// Threads: main thread only.

#include <memory>

#include "app/show_remote.h"
#include "platform/display_server.h"
#include "platform/screen_host.h"
#include "settings/saver_setting.h"
#include "show/run_orvelscreen.h"
#include "ui/event_loop.h"
#include "ui/timer.h"

namespace orvel {

// The plain window's place, size and caption, as designed.
inline constexpr TRect kPlainPreviewBounds{235, 129, 235 + 517, 129 + 392};
inline constexpr const char* kPreviewCaption = "PreviewForm";

class TPreviewForm {
  public:
    // parentWindow 0: the plain window. Check Created(): a parent that does not
    // exist gives no window.
    TPreviewForm(DisplayServer& display, const TSaverSetting& settings, HWND parentWindow,
                 EventLoop& loop = EventLoop::Main());
    ~TPreviewForm();
    TPreviewForm(const TPreviewForm&) = delete;
    TPreviewForm& operator=(const TPreviewForm&) = delete;

    bool Created() const { return FWindow != nullptr; }
    // Maps the window, then FormShow.
    void Show();
    // Ends the application's loop.
    void Close();

    void FormShow();
    TRunOrvelscreen* Runner() const { return FRunner.get(); }

  private:
    void WindowMessage(const TMessage& message);
    // Ends the preview with its host, else takes the host's size.
    void FollowHost();

    DisplayServer& FDisplayServer;
    const TSaverSetting& FSettings;
    EventLoop& FLoop;
    std::unique_ptr<NativeWindow> FWindow;
    std::unique_ptr<ScreenHost> FHost;
    // Where the display does not tell of the host's new size or end
    // (WM_DISPLAYCHANGE), the preview looks at its host now and then.
    TTimer FHostWatch;
    bool FClosed = false;
    std::unique_ptr<TRunOrvelscreen> FRunner;
    // With RemoteControl on, while the preview runs; goes before the driver.
    std::unique_ptr<ShowRemote> FRemote;
};

// Preview mode's main window and loop; returns when the preview ends, at once
// without a display or without the given host window.
void RunPreviewForm(HWND parentWindow);

} // namespace orvel
