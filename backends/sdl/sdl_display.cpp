#include "sdl/sdl_display.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <algorithm>

#include "sdl/input_translation.h"
#include "sdl/sound_device.h"

namespace orvel {
namespace {

// Protocol errors that only say a window went away (the preview's host was
// destroyed while a frame was on its way) are expected; any other error goes
// to the handler that was there before.
int (*previousErrorHandler)(Display*, XErrorEvent*) = nullptr;

int ForgiveVanishedWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        error->error_code == BadMatch)
        return 0;
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

// Input events carry the window they happened in; quit and wake events do not.
std::uint32_t WindowIdOf(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    default:
        return 0;
    }
}

// A connection on which the display server reports every change of the
// monitors (a monitor added or removed, a mode or the screen's size changed,
// an output moved) where it can, `randrEventBase` then the first of those
// notices' types (else -1); null when there is no display.
Display* OpenWatch(int* randrEventBase) {
    *randrEventBase = -1;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        *randrEventBase = eventBase;
        XRRSelectInput(display, DefaultRootWindow(display),
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                           RROutputChangeNotifyMask);
        XFlush(display);
    }
    return display;
}

} // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::Open(EventLoop& loop) {
    // The saver decides itself when the desktop's own saver is held off, and a
    // full-screen show must not minimise when a password dialog takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Frames go to the server as shared-memory images: that works for windows
    // lent by other programs, whose visual may not take a GL context, and the
    // server has each frame when the update returns.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The saver asks the display server for the monitors itself
    // (NativeWindow::Monitors); the video library's own copy of them would
    // only be rebuilt, leaking a little, on every change of a monitor.
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    // SIGTERM and SIGINT are the saver's own (TerminationSignals), whatever
    // the environment asks of the library.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // Decided before any thread starts, for the music players that open audio later.
    SilenceAudioWithoutDevice();
    auto signals = std::make_unique<TerminationSignals>();
    auto wake = std::make_unique<WakeEvent>();
    if (!wake->Ok() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    if (!previousErrorHandler) previousErrorHandler = XSetErrorHandler(ForgiveVanishedWindows);
    // Listening starts before anyone asks for the monitors, so no change
    // between the two goes unheard.
    int randrEventBase = -1;
    Display* watch = OpenWatch(&randrEventBase);
    auto display = std::unique_ptr<SdlDisplay>(
        new SdlDisplay(loop, std::move(signals), std::move(wake), watch, randrEventBase));
    loop.SetWakeSource(display.get());
    return display;
}

SdlDisplay::SdlDisplay(EventLoop& loop, std::unique_ptr<TerminationSignals> signals,
                       std::unique_ptr<WakeEvent> wake, _XDisplay* watch, int randrEventBase)
    : FLoop(loop), FSignals(std::move(signals)), FWake(std::move(wake)), FWatch(watch),
      FRandrEventBase(randrEventBase) {
    SDL_GetGlobalMouseState(&FPointerX, &FPointerY);
}

SdlDisplay::~SdlDisplay() {
    FLoop.SetWakeSource(nullptr);
    // Closed while the video library is up: its end puts back the error
    // handler from before our own, and a host that went away leaves an error
    // for the watch's last requests.
    if (FWatch) XCloseDisplay(FWatch);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<NativeWindow> SdlDisplay::CreateFullScreen(const std::string& caption,
                                                           std::size_t monitor) {
    return SdlWindow::CreateFullScreen(caption, monitor);
}

std::unique_ptr<NativeWindow> SdlDisplay::CreateChild(HWND parent) {
    return SdlWindow::CreateChild(parent);
}

std::unique_ptr<NativeWindow> SdlDisplay::CreatePlain(const std::string& caption,
                                                      const TRect& bounds) {
    return SdlWindow::CreatePlain(caption, bounds);
}

std::unique_ptr<NativeWindow> SdlDisplay::Adopt(HWND window) {
    return SdlWindow::Adopt(window);
}

void SdlDisplay::Attach(NativeWindow* attached) {
    // Only windows this display made are ever attached to it.
    auto* window = static_cast<SdlWindow*>(attached);
    FWindows.push_back(window);
    if (FWatch && window->Host() != None) {
        // Structure notices may be asked for by any number of clients, so the
        // host's owner keeps its own. A host gone already is forgiven.
        XSelectInput(FWatch, window->Host(), StructureNotifyMask);
        XSync(FWatch, False);
        // A change made before the server took the request is followed too.
        if (window->OnMessage) FLoop.PostMessage({WM_DISPLAYCHANGE, 0, 0}, window->OnMessage);
    }
    if (FConnection) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window->Sdl(), &info) && info.subsystem == SDL_SYSWM_X11)
        FConnection = info.info.x11.display;
}

void SdlDisplay::Detach(NativeWindow* detached) {
    auto* window = static_cast<SdlWindow*>(detached);
    std::erase(FWindows, window);
    if (FWatch && window->Host() != None &&
        std::none_of(FWindows.begin(), FWindows.end(),
                     [&](SdlWindow* w) { return w->Host() == window->Host(); })) {
        XSelectInput(FWatch, window->Host(), NoEventMask);
        XFlush(FWatch);
    }
}

SdlWindow* SdlDisplay::WindowFor(std::uint32_t sdlId) const {
    for (SdlWindow* w : FWindows)
        if (w->SdlId() == sdlId) return w;
    return nullptr;
}

bool SdlDisplay::Drain() {
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event)) {
        Route(event);
        any = true;
    }
    return any;
}

bool SdlDisplay::TakeWatchNotices() {
    if (!FWatch) return false;
    // A change usually comes as several notices (screen, outputs, modes; a
    // host dragged larger): each window is told once.
    bool any = false, monitors = false;
    std::vector<SdlWindow*> told;
    while (XPending(FWatch) > 0) {
        XEvent event;
        XNextEvent(FWatch, &event);
        any = true;
        if (FRandrEventBase >= 0 && (event.type == FRandrEventBase + RRScreenChangeNotify ||
                                     event.type == FRandrEventBase + RRNotify)) {
            monitors = true;
            continue;
        }
        for (SdlWindow* window : FWindows) {
            const TSize size = window->ClientSize();
            // A move of the host leaves its size as the window has it.
            const bool hostChanged =
                (event.type == ConfigureNotify && event.xconfigure.window == window->Host() &&
                 (event.xconfigure.width != size.cx || event.xconfigure.height != size.cy)) ||
                (event.type == DestroyNotify && event.xdestroywindow.window == window->Host());
            if (hostChanged && std::find(told.begin(), told.end(), window) == told.end())
                told.push_back(window);
        }
    }
    if (monitors) told = FWindows;
    for (SdlWindow* window : told)
        if (window->OnMessage) FLoop.PostMessage({WM_DISPLAYCHANGE, 0, 0}, window->OnMessage);
    return any;
}

bool SdlDisplay::TakeQuitRequest() {
    if (!FSignals->Take()) return false;
    if (!FWindows.empty() && FWindows.front()->OnMessage)
        FLoop.PostMessage({WM_CLOSE, 0, 0}, FWindows.front()->OnMessage);
    return true;
}

void SdlDisplay::Wait(int timeoutMs) {
    const bool routed = Drain();
    const bool noticed = TakeWatchNotices();
    if (TakeQuitRequest() || noticed || routed) return;
    // Events Xlib has already read sit in its queue, not on the socket.
    if (!FConnection || XPending(FConnection) == 0) {
        std::vector<int> descriptors = FLoop.WatchedDescriptors();
        descriptors.insert(descriptors.end(), {FWake->Descriptor(), FSignals->Descriptor(),
                                               FWatch ? ConnectionNumber(FWatch) : -1,
                                               FConnection ? ConnectionNumber(FConnection) : -1});
        WaitReadable(descriptors, timeoutMs);
        FWake->Clear();
    }
    Drain();
    TakeWatchNotices();
    TakeQuitRequest();
}

void SdlDisplay::Wake() {
    FWake->Set();
}

bool SdlDisplay::IsMove(const SDL_Event& event) {
    // The video library reports the pointer's position in a window it has just
    // entered as a motion; only a change of the screen position is a move.
    int left = 0, top = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(event.motion.windowID))
        SDL_GetWindowPosition(window, &left, &top);
    const int x = left + event.motion.x, y = top + event.motion.y;
    const bool moved = x != FPointerX || y != FPointerY;
    FPointerX = x;
    FPointerY = y;
    return moved;
}

void SdlDisplay::Route(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION && !IsMove(event)) return;
    const std::optional<TMessage> message = TranslateEvent(event);
    if (!message) return;
    SdlWindow* window = event.type == SDL_QUIT ? (FWindows.empty() ? nullptr : FWindows.front())
                                               : WindowFor(WindowIdOf(event));
    if (!window || !window->OnMessage) return;
    // Input in a window another program lent us belongs to that program.
    const bool input = message->Msg >= WM_KEYDOWN && message->Msg <= WM_MOUSEWHEEL;
    if (input && !window->OwnsInput()) return;
    FLoop.PostMessage(*message, window->OnMessage);
}

} // namespace orvel
