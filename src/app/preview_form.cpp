#include "app/preview_form.h"

#include "app/show_input.h"
#include "app/show_remote.h"
#include "platform/platform.h"
#include "show/picture_library.h"

namespace orvel {
namespace {

// Where the display tells nothing of the host: often enough that the preview is
// gone with its dialog and follows its size at once, rarely enough to cost
// nothing (one question to the display server).
constexpr std::uint32_t kHostWatchMs = 100;

// CreateParams: a child of the given window, else the plain framed window.
std::unique_ptr<NativeWindow> CreateParams(DisplayServer& display, HWND parentWindow) {
    if (parentWindow != 0) return display.CreateChild(parentWindow);
    return display.CreatePlain(kPreviewCaption, kPlainPreviewBounds);
}

} // namespace

TPreviewForm::TPreviewForm(DisplayServer& display, const TSaverSetting& settings, HWND parentWindow,
                           EventLoop& loop)
    : FDisplayServer(display), FSettings(settings), FLoop(loop),
      FWindow(CreateParams(display, parentWindow)), FHostWatch(loop) {
    if (!FWindow) return;
    FHost = std::make_unique<ScreenHost>(*FWindow, FLoop, 0);
    FWindow->OnMessage = [this](const TMessage& m) { WindowMessage(m); };
    FDisplayServer.Attach(FWindow.get());
    FHostWatch.SetInterval(kHostWatchMs);
    FHostWatch.OnTimer = [this] { FollowHost(); };
    FHostWatch.SetEnabled(parentWindow != 0 && !display.HostChangesTold());
}

TPreviewForm::~TPreviewForm() {
    if (!FWindow) return;
    FDisplayServer.Detach(FWindow.get());
    FRemote.reset();
    FRunner.reset(); // the component goes before its host
}

void TPreviewForm::Show() {
    if (!FWindow || FWindow->Visible()) return;
    FWindow->Show();
    FormShow();
}

void TPreviewForm::FormShow() {
    // The application has no separate task-bar window to hide here.
    if (!FRunner) FRunner = std::make_unique<TRunOrvelscreen>(FHost.get(), true, FSettings, FLoop);
    if (FSettings.RemoteControl && !FRemote)
        FRemote = ShowRemote::Open(
            FLoop, *FRunner, [this](ShowCommand c) { SteerSlideshow(*FRunner, c); },
            [this] { Close(); });
}

void TPreviewForm::Close() {
    if (FClosed) return;
    FClosed = true;
    FHostWatch.SetEnabled(false);
    FRemote.reset();
    // Stop the worker while the loop still serves it, and let no tick restart it.
    if (FRunner) FRunner->Stop();
    FLoop.Quit();
}

void TPreviewForm::FollowHost() {
    if (!FWindow->HostAlive())
        Close();
    else
        FWindow->FollowHostSize();
}

void TPreviewForm::WindowMessage(const TMessage& message) {
    switch (LookUpShowInput(ShowStage::Window, message, FSettings).command) {
    case ShowCommand::Close:
        Close();
        break;
    case ShowCommand::HostMessage:
        FHost->HandleWindowMessage(message);
        break;
    case ShowCommand::HostChanged: // the host was resized or destroyed
        FollowHost();
        break;
    default: // input over the preview does nothing to it
        break;
    }
}

void RunPreviewForm(HWND parentWindow) {
    EventLoop& loop = EventLoop::Main();
    auto display = OpenPlatform(loop);
    if (!display) return;
    TPreviewForm form(*display, SaverSetting, parentWindow, loop);
    if (!form.Created()) return;
    form.Show();
    // Ends before the form, whose slideshow it tells of changes.
    const std::unique_ptr<PictureLibrary> library = FollowPictureFolders(
        SaverData,
        [&form](const ListEdit& edit) {
            if (TRunOrvelscreen* runner = form.Runner()) runner->FollowList(edit);
        },
        loop);
    loop.Run();
}

} // namespace orvel
