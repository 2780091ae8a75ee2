#include "app/fullscreen_form.h"

#include "app/password.h"
#include "app/show_input.h"
#include "app/show_remote.h"
#include "base/random.h"
#include "music/music_playlist.h"
#include "platform/cursor.h"
#include "platform/platform.h"
#include "show/picture_library.h"

#include <utility>

namespace orvel {
namespace {

constexpr const char* kCaption = "Screen Show";
constexpr std::uint32_t kMousePeriodMs = 2000;
// One question to the display server per look at a lent window's size, where
// the display does not tell of it.
constexpr std::uint32_t kSizeWatchMs = 100;

} // namespace

void SetSaverRunning(bool stopping, bool touchCursor) {
    SetScreenSaverRunning(!stopping);
    if (touchCursor) ShowCursor(stopping);
}

TFullscreenForm::TFullscreenForm(DisplayServer& display, const TSaverSetting& settings,
                                 HWND lentWindow, EventLoop& loop)
    : FDisplayServer(display), FSettings(settings), FLoop(loop), FLent(lentWindow != 0),
      MouseTimer(loop), FSizeWatch(loop) {
    if (FLent) {
        AddScreen(display.Adopt(lentWindow));
    } else {
        const std::size_t monitors = InstalledPlatform().GetDesktop().Screens().size();
        for (std::size_t i = 0; i < monitors; ++i)
            AddScreen(display.CreateFullScreen(kCaption, i));
    }
    if (!Created()) return;
    SetCursorOwnedElsewhere(FLent);
    MouseTimer.SetInterval(kMousePeriodMs);
    MouseTimer.OnTimer = [this] { MouseTimerTimer(); };
    MouseTimer.SetEnabled(true);
    FMonitorsSeen = FScreens.size();
    if (FLent && !display.HostChangesTold()) {
        FSizeWatch.SetInterval(kSizeWatchMs);
        FSizeWatch.OnTimer = [this] { FScreens.front()->Window->FollowHostSize(); };
        FSizeWatch.SetEnabled(true);
    }
    FHookId = FLoop.AddMessageHook(
        [this](const TMessage& m, bool& handled) { ApplicationEvents1Message(m, handled); });
    FormCreate();
}

void TFullscreenForm::AddScreen(std::unique_ptr<NativeWindow> window) {
    if (!window) return;
    auto screen = std::make_unique<Screen>();
    screen->Window = std::move(window);
    screen->Host = std::make_unique<ScreenHost>(*screen->Window, FLoop, 0); // black, as the form is
    screen->Window->OnMessage = [this, s = screen.get()](const TMessage& m) {
        WindowMessage(*s, m);
    };
    // The first window attached is the main one, which a quit request closes.
    FDisplayServer.Attach(screen->Window.get());
    FScreens.push_back(std::move(screen));
}

TFullscreenForm::~TFullscreenForm() {
    if (!Created()) return;
    FLoop.RemoveMessageHook(FHookId);
    FRemote.reset();
    for (const auto& screen : FScreens)
        FDisplayServer.Detach(screen->Window.get());
    FScreens.clear();
}

void TFullscreenForm::FormCreate() {
    Randomize();
    FMouseMoveAllowance = kMouseMovesPerPeriod;
}

void TFullscreenForm::Show() {
    if (!Created() || FShown) return;
    FShown = true;
    for (auto it = FScreens.rbegin(); it != FScreens.rend(); ++it)
        (*it)->Window->Show(); // a lent window is on screen already
    FormShow();
}

void TFullscreenForm::FormShow() {
    // The application has no separate task-bar window to hide here.
    // A lent window's owner is the saver as far as the desktop knows, and it
    // owns the pointer too.
    if (!FLent) SetSaverRunning(false, !FSettings.ShowCursor);
    for (std::size_t i = 0; i < FScreens.size(); ++i) {
        Screen& s = *FScreens[i];
        if (s.Runner) {
            if (TOrvelscreen* screen = s.Runner->Display()) screen->StartTransition();
        } else {
            StartSlideshow(s, i);
        }
    }
    if (StartBackgroundMusic && PlaysMusic()) StartBackgroundMusic();
    for (const auto& s : FScreens)
        if (TOrvelscreen* screen = s->Runner->Display()) screen->Refresh();
    // The main monitor's pictures stand for the show on a remote.
    if (FSettings.RemoteControl && !FRemote)
        FRemote = ShowRemote::Open(
            FLoop, *FScreens.front()->Runner, [this](ShowCommand c) { SteerShow(c); },
            [this] { Close(); });
}

void TFullscreenForm::StartSlideshow(Screen& screen, std::size_t index) {
    screen.Runner = std::make_unique<TRunOrvelscreen>(screen.Host.get(), false, FSettings, FLoop);
    screen.Runner->StartAtEntry(int(index));
    screen.Runner->StartApartFrom(FFirstPictures);
    // The fair shuffle's place between runs is the main monitor's alone.
    if (index > 0) screen.Runner->SetShuffleStateFile("");
}

void TFullscreenForm::AddNewMonitors() {
    if (FLent || !FShown || FClosed) return;
    const std::size_t monitors = FScreens.front()->Window->CurrentMonitors().size();
    if (monitors == FMonitorsSeen) return;
    FMonitorsSeen = monitors;
    for (std::size_t i = FScreens.size(); i < monitors; ++i) {
        AddScreen(FDisplayServer.CreateFullScreen(kCaption, i));
        if (FScreens.size() <= i) break;
        FScreens.back()->Window->Show();
        StartSlideshow(*FScreens.back(), i);
    }
}

bool TFullscreenForm::PlaysMusic() const {
    // A screen-saver daemon runs one saver per monitor, each in a window it
    // lends; only the one on the first monitor plays the music.
    if (!FLent) return true;
    const std::optional<std::size_t> monitor = FScreens.front()->Window->MonitorIndex();
    return !monitor || *monitor == 0;
}

void TFullscreenForm::Close() {
    if (FClosed) return;
    FClosed = true;
    FormClose();
    FLoop.Quit(); // closing the main window ends the application
}

void TFullscreenForm::FormClose() {
    FRemote.reset();
    if (ClearMusic) ClearMusic();
    if (StopMusic) StopMusic();
    for (const auto& s : FScreens)
        if (s->Runner) s->Runner->Stop();
    // The pointer is shown once even if it was never hidden, as the show's
    // counterpart on other desktops does.
    if (!FLent) SetSaverRunning(true, true);
    for (const auto& s : FScreens)
        s->Window->Hide();
}

void TFullscreenForm::MouseTimerTimer() {
    FMouseMoveAllowance = kMouseMovesPerPeriod;
}

void TFullscreenForm::ApplicationEvents1Message(const TMessage& message, bool& handled) {
    if (!Visible()) return;
    const ShowAction action = LookUpShowInput(ShowStage::Watch, message, FSettings);
    if (action.consumed) handled = true;
    switch (action.command) {
    case ShowCommand::End:
        TryEndShow();
        break;
    case ShowCommand::EndAfterMoves:
        if (FMouseMoveAllowance > 0)
            --FMouseMoveAllowance;
        else
            TryEndShow();
        break;
    case ShowCommand::Next:
    case ShowCommand::Previous:
    case ShowCommand::Pause:
        SteerShow(action.command);
        break;
    case ShowCommand::Hide:
        HideShownPicture();
        break;
    default: // KeepShowing is the consumed request itself
        break;
    }
}

void TFullscreenForm::SteerShow(ShowCommand command) {
    // Every monitor's slideshow steps and pauses together.
    for (const auto& screen : FScreens)
        if (screen->Runner) SteerSlideshow(*screen->Runner, command);
}

void TFullscreenForm::HideShownPicture() {
    // The keys reach the main window: its picture is the one meant.
    if (TRunOrvelscreen* main = Runner()) main->HideCurrent();
    SteerShow(ShowCommand::Next);
}

void TFullscreenForm::FollowList(const ListEdit& edit) {
    for (const auto& screen : FScreens)
        if (screen->Runner) screen->Runner->FollowList(edit);
}

void TFullscreenForm::TryEndShow() {
    if (VerifySaverPassword(FScreens.front()->Window->Handle(), true)) Close();
    FMouseMoveAllowance = kMouseMovesPerPeriod;
}

void TFullscreenForm::WindowMessage(Screen& screen, const TMessage& message) {
    ScreenHost& host = *screen.Host;
    const int x = PointX(message.LParam), y = PointY(message.LParam);
    switch (LookUpShowInput(ShowStage::Window, message, FSettings).command) {
    case ShowCommand::Close:
        Close();
        break;
    case ShowCommand::HostMessage:
        host.HandleWindowMessage(message);
        break;
    case ShowCommand::HostChanged:
        // Each window follows its own monitor, or a lent one its owner's size;
        // the main one also counts the monitors.
        screen.Window->FollowHostSize();
        if (&screen == FScreens.front().get()) AddNewMonitors();
        break;
    case ShowCommand::PointerMove:
        host.MouseMove(x, y);
        break;
    case ShowCommand::PointerDown:
        host.MouseDown(TMouseButton::mbLeft, x, y);
        break;
    case ShowCommand::PointerUp:
        host.MouseUp(TMouseButton::mbLeft, x, y);
        break;
    default:
        break;
    }
}

void RunFullscreenForm() {
    EventLoop& loop = EventLoop::Main();
    auto display = OpenShowPlatform(loop);
    if (!display) return;
    {
        TFullscreenForm form(*display, SaverSetting, LentScreenSaverWindow(), loop);
        if (!form.Created()) return;
        form.StartBackgroundMusic = [] { orvel::StartBackgroundMusic(); };
        form.ClearMusic = [] { orvel::ClearMusic(); };
        form.StopMusic = [] { orvel::StopMusic(); };
        form.Show();
        // Ends before the form, whose slideshows it tells of changes.
        const std::unique_ptr<PictureLibrary> library = FollowPictureFolders(
            SaverData, [&form](const ListEdit& edit) { form.FollowList(edit); }, loop);
        loop.Run();
    }
    // The show's windows are gone before the players go: a tune still
    // starting (its sound font takes about a second to read) finishes off
    // screen. The players go while the audio they use is still up.
    ReleaseMusicPlayers();
}

} // namespace orvel
