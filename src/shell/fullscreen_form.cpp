#include "shell/fullscreen_form.h"

#include "music/music_playlist.h"
#include "platform/random.h"
#include "platform/sdl/cursor.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/media_player_sdl.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/ttf_text_renderer.h"
#include "shell/password.h"

namespace orvel {
namespace {

constexpr const char* kCaption = "Screen Show";
constexpr std::uint32_t kMousePeriodMs = 2000;
// One question to the display server per look at the window's size.
constexpr std::uint32_t kSizeWatchMs = 100;

} // namespace

void SetSaverRunning(bool stopping, bool touchCursor) {
    SetScreenSaverRunning(!stopping);
    if (touchCursor) ShowCursor(stopping);
}

TFullscreenForm::TFullscreenForm(SdlDisplay& display, const TSaverSetting& settings,
                                 HWND lentWindow, EventLoop& loop)
    : FDisplayServer(display), FSettings(settings), FLoop(loop), FLent(lentWindow != 0),
      FWindow(FLent ? NativeWindow::Adopt(lentWindow) : NativeWindow::CreateFullScreen(kCaption)),
      MouseTimer(loop), FSizeWatch(loop) {
    if (!FWindow) return;
    SetCursorOwnedElsewhere(FLent);
    FHost = std::make_unique<ScreenHost>(*FWindow, FLoop, 0); // black, as the form is
    FWindow->OnMessage = [this](const TMessage& m) { WindowMessage(m); };
    FDisplayServer.Attach(FWindow.get());
    MouseTimer.SetInterval(kMousePeriodMs);
    MouseTimer.OnTimer = [this] { MouseTimerTimer(); };
    MouseTimer.SetEnabled(true);
    FSizeWatch.SetInterval(kSizeWatchMs);
    FSizeWatch.OnTimer = [this] { FWindow->FollowHostSize(); };
    FSizeWatch.SetEnabled(true);
    FHookId = FLoop.AddMessageHook(
        [this](const TMessage& m, bool& handled) { ApplicationEvents1Message(m, handled); });
    FormCreate();
}

TFullscreenForm::~TFullscreenForm() {
    if (!FWindow) return;
    FLoop.RemoveMessageHook(FHookId);
    FDisplayServer.Detach(FWindow.get());
    FRunner.reset(); // the component goes before its host
}

void TFullscreenForm::FormCreate() {
    Randomize();
    FMouseMoveAllowance = kMouseMovesPerPeriod;
}

void TFullscreenForm::Show() {
    if (!FWindow || FShown) return;
    FShown = true;
    FWindow->Show(); // a lent window is on screen already
    FormShow();
}

void TFullscreenForm::FormShow() {
    // The application has no separate task-bar window to hide here.
    // A lent window's owner is the saver as far as the desktop knows, and it
    // owns the pointer too.
    if (!FLent) SetSaverRunning(false, !FSettings.ShowCursor);
    if (FRunner) {
        if (TOrvelscreen* screen = FRunner->Display()) screen->StartTransition();
    } else {
        FRunner = std::make_unique<TRunOrvelscreen>(FHost.get(), false, FSettings, FLoop);
    }
    if (StartBackgroundMusic) StartBackgroundMusic();
    if (TOrvelscreen* screen = FRunner->Display()) screen->Refresh();
}

void TFullscreenForm::Close() {
    if (FClosed) return;
    FClosed = true;
    FormClose();
    FLoop.Quit(); // closing the main window ends the application
}

void TFullscreenForm::FormClose() {
    if (ClearMusic) ClearMusic();
    if (StopMusic) StopMusic();
    if (FRunner) FRunner->Stop();
    // The pointer is shown once even if it was never hidden, as the show's
    // counterpart on other desktops does.
    if (!FLent) SetSaverRunning(true, true);
    FWindow->Hide();
}

void TFullscreenForm::MouseTimerTimer() {
    FMouseMoveAllowance = kMouseMovesPerPeriod;
}

void TFullscreenForm::ApplicationEvents1Message(const TMessage& message, bool& handled) {
    if (!Visible()) return;
    const bool mouseEnds = !FSettings.ShowCursor;
    switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (FSettings.KeyboardPress)
            TryEndShow(); // the key is still dispatched
        else if (FSettings.ShowControls && message.Msg == WM_KEYDOWN)
            SteerShow(message);
        break;
    case WM_SYSCOMMAND:
        if (message.WParam == SC_SCREENSAVE) handled = true; // no second saver over the show
        break;
    case WM_MOUSEMOVE:
        if (mouseEnds && FSettings.MouseMove) {
            if (FMouseMoveAllowance > 0)
                --FMouseMoveAllowance;
            else
                TryEndShow();
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (mouseEnds && FSettings.MousePress) {
            TryEndShow();
            handled = true;
        }
        break;
    default:
        break;
    }
}

void TFullscreenForm::SteerShow(const TMessage& key) {
    if (!FRunner) return;
    switch (key.WParam) {
    case VK_RIGHT:
        FRunner->ShowNext();
        break;
    case VK_LEFT:
        FRunner->ShowPrevious();
        break;
    case VK_SPACE:
        // A held space repeats its key-down; only the press itself counts.
        if (!(key.LParam & kKeyWasDown)) FRunner->TogglePause();
        break;
    default:
        break;
    }
}

void TFullscreenForm::TryEndShow() {
    if (VerifySaverPassword(FWindow->Handle(), true)) Close();
    FMouseMoveAllowance = kMouseMovesPerPeriod;
}

void TFullscreenForm::WindowMessage(const TMessage& message) {
    switch (message.Msg) {
    case WM_CLOSE:
        Close();
        break;
    case WM_PAINT:
    case WM_SIZE:
        FHost->HandleWindowMessage(message);
        break;
    case WM_MOUSEMOVE:
        FHost->MouseMove(PointX(message.LParam), PointY(message.LParam));
        break;
    case WM_LBUTTONDOWN:
        FHost->MouseDown(TMouseButton::mbLeft, PointX(message.LParam), PointY(message.LParam));
        break;
    case WM_LBUTTONUP:
        FHost->MouseUp(TMouseButton::mbLeft, PointX(message.LParam), PointY(message.LParam));
        break;
    default:
        break;
    }
}

void RunFullscreenForm() {
    EventLoop& loop = EventLoop::Main();
    auto display = SdlDisplay::Open(loop);
    if (!display) return;
    // The picture formats and caption text of the video back end, before any window.
    registerSdlPictureFormats();
    installTtfText();
    TFullscreenForm form(*display, SaverSetting, LentScreenSaverWindow(), loop);
    if (!form.Created()) return;
    SetMediaPlayerFactory([&loop] { return CreateSdlMediaPlayer(loop); });
    form.StartBackgroundMusic = [] { orvel::StartBackgroundMusic(); };
    form.ClearMusic = [] { orvel::ClearMusic(); };
    form.StopMusic = [] { orvel::StopMusic(); };
    form.Show();
    loop.Run();
    // The players go while the audio they use is still up.
    ReleaseMusicPlayers();
}

} // namespace orvel
