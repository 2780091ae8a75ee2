#include "sdl/sdl_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sdl/x_error_trap.h"

namespace orvel {
namespace {

// Width and height of an X window, or false when it does not exist.
bool WindowSize(Display* display, Window window, int* width, int* height) {
    XErrorTrap trap(display);
    XWindowAttributes attributes{};
    bool found = XGetWindowAttributes(display, window, &attributes) != 0;
    if (!trap.Sync() || !found) return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

// Monitors found as {primary, area}: primary first, then from left to right;
// monitors showing the same area count once.
std::vector<TRect> InShowOrder(std::vector<std::pair<bool, TRect>> found) {
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first;
        return std::pair(a.second.Left, a.second.Top) < std::pair(b.second.Left, b.second.Top);
    });
    std::vector<TRect> monitors;
    for (const auto& [primary, r] : found)
        if (!r.IsEmpty() && std::find(monitors.begin(), monitors.end(), r) == monitors.end())
            monitors.push_back(r);
    return monitors;
}

std::vector<TRect> RandrMonitors(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || !(major > 1 || (major == 1 && minor >= 5)))
        return {};
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    std::vector<std::pair<bool, TRect>> found;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = info[i];
        found.emplace_back(m.primary != 0, TRect{m.x, m.y, m.x + m.width, m.y + m.height});
    }
    if (info) XRRFreeMonitors(info);
    return InShowOrder(std::move(found));
}

// The heads of a server that joins its screens with Xinerama; the first is
// the primary one.
std::vector<TRect> XineramaHeads(Display* display) {
    int eventBase = 0, errorBase = 0;
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display))
        return {};
    int count = 0;
    XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
    std::vector<std::pair<bool, TRect>> found;
    for (int i = 0; i < count; ++i) {
        const XineramaScreenInfo& h = heads[i];
        found.emplace_back(i == 0, TRect{h.x_org, h.y_org, h.x_org + h.width, h.y_org + h.height});
    }
    if (heads) XFree(heads);
    return InShowOrder(std::move(found));
}

// The monitors as the display server lays them out now, in show order. A
// server whose heads are joined with Xinerama may report a single RandR
// monitor across them all: its heads count then. The root window's area when
// the server names none. Asked of the server every time: the video library
// does not learn of monitors changed by others.
std::vector<TRect> MonitorsOf(Display* display) {
    std::vector<TRect> monitors = RandrMonitors(display);
    if (monitors.size() < 2) {
        std::vector<TRect> heads = XineramaHeads(display);
        if (heads.size() > monitors.size()) monitors = std::move(heads);
    }
    XWindowAttributes attributes{};
    if (monitors.empty() && XGetWindowAttributes(display, DefaultRootWindow(display), &attributes))
        monitors.push_back({0, 0, attributes.width, attributes.height});
    return monitors;
}

// Blue-green-red bytes to the 32-bit X8R8G8B8 pixels of the usual X visual.
// Each pixel but a row's last is read as four bytes (its own three and the
// next pixel's first), which a little-endian load turns into XRGB at once.
void CopyRowsToXrgb(const Bitmap& frame, const TRect& r, SDL_Surface* surface) {
    const int last = r.Width() - 1;
    for (int y = r.Top; y < r.Bottom; ++y) {
        const std::uint8_t* src = frame.row(y) + r.Left * Bitmap::kBytesPerPixel;
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     y * surface->pitch) +
                    r.Left;
        for (int x = 0; x < last; ++x, src += 3) {
            std::uint32_t bgrx;
            std::memcpy(&bgrx, src, 4);
            dst[x] = bgrx & 0xFFFFFFu;
        }
        dst[last] =
            std::uint32_t(src[0]) | std::uint32_t(src[1]) << 8 | std::uint32_t(src[2]) << 16;
    }
}

// The video library asks for no events of a window it did not create. Its own
// connection is told to report when the window needs repainting (a request
// that is not exclusive, so the window's owner keeps its own). Map and size
// notices stay off: the library would then unmap the window when releasing it,
// a window that is not its own and may be gone by then.
SDL_Window* AdoptWindow(Window window) {
    SDL_Window* adopted = SDL_CreateWindowFrom(reinterpret_cast<const void*>(window));
    if (!adopted) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(adopted, &info) && info.subsystem == SDL_SYSWM_X11) {
        XErrorTrap trap(info.info.x11.display);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(info.info.x11.display, window, &attributes))
            XSelectInput(info.info.x11.display, window, attributes.your_event_mask | ExposureMask);
    }
    return adopted;
}

} // namespace

SdlWindow::SdlWindow(SDL_Window* window, _XDisplay* ownConnection, XWindowId host, bool ownsInput)
    : FWindow(window), FConnection(ownConnection), FHost(host), FOwnsInput(ownsInput) {}

SdlWindow::~SdlWindow() {
    SDL_DestroyWindow(FWindow);
    if (FConnection) XCloseDisplay(FConnection); // also destroys a child window it created
}

std::vector<TRect> SdlWindow::Monitors() {
    if (Display* display = XOpenDisplay(nullptr)) {
        std::vector<TRect> monitors = MonitorsOf(display);
        XCloseDisplay(display);
        if (!monitors.empty()) return monitors;
    }
    SDL_Rect screen{0, 0, 640, 480};
    SDL_GetDisplayBounds(0, &screen);
    return {TRect{screen.x, screen.y, screen.x + screen.w, screen.y + screen.h}};
}

std::unique_ptr<SdlWindow> SdlWindow::CreateFullScreen(const std::string& caption,
                                                       std::size_t monitor) {
    // A borderless window of the monitor's size, not a full-screen mode of the
    // video library: that one waits up to 100 ms at the first show for a size
    // change the window manager never confirms, as the size is right already.
    // Show asks the window manager for full screen without waiting.
    const std::vector<TRect> monitors = Monitors();
    const TRect area = monitors[std::min(monitor, monitors.size() - 1)];
    SDL_Window* window =
        SDL_CreateWindow(caption.c_str(), area.Left, area.Top, area.Width(), area.Height(),
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) return nullptr;
    auto result = std::unique_ptr<SdlWindow>(new SdlWindow(window, nullptr, None, true));
    result->FCoversScreen = true;
    result->FMonitor = monitor;
    result->FMonitorSeen = area;
    return result;
}

void SdlWindow::RequestFullScreenState() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(FWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window window = info.info.x11.window;
    // The window manager's full-screen state (keeps panels below the show).
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1; // a normal application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

std::unique_ptr<SdlWindow> SdlWindow::CreatePlain(const std::string& caption, const TRect& bounds) {
    SDL_Window* window =
        SDL_CreateWindow(caption.c_str(), bounds.Left, bounds.Top, bounds.Width(), bounds.Height(),
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) return nullptr;
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, nullptr, None, true));
}

std::unique_ptr<SdlWindow> SdlWindow::CreateChild(HWND parent) {
    // The child is made on a connection of our own because the video library
    // cannot create a window inside a foreign one; it then adopts the child.
    Display* connection = XOpenDisplay(nullptr);
    if (!connection) return nullptr;
    int width = 0, height = 0;
    if (!WindowSize(connection, parent, &width, &height)) {
        XCloseDisplay(connection);
        return nullptr;
    }
    // A child window has no frame of its own, so the client area is exactly the
    // parent's area.
    const int screen = DefaultScreen(connection);
    Window child = XCreateSimpleWindow(connection, parent, 0, 0, width > 0 ? width : 1,
                                       height > 0 ? height : 1, 0, BlackPixel(connection, screen),
                                       BlackPixel(connection, screen));
    XSync(connection, False);
    SDL_Window* window = AdoptWindow(child);
    if (!window) {
        XCloseDisplay(connection);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, connection, parent, true));
}

std::unique_ptr<SdlWindow> SdlWindow::Adopt(HWND foreign) {
    Display* connection = XOpenDisplay(nullptr);
    if (!connection) return nullptr;
    int width = 0, height = 0;
    SDL_Window* window =
        WindowSize(connection, foreign, &width, &height) ? AdoptWindow(foreign) : nullptr;
    if (!window) {
        XCloseDisplay(connection);
        return nullptr;
    }
    auto result = std::unique_ptr<SdlWindow>(new SdlWindow(window, connection, foreign, false));
    result->FVisible = true; // its owner has mapped it already
    return result;
}

HWND SdlWindow::Handle() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(FWindow, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<HWND>(info.info.x11.window);
}

TSize SdlWindow::ClientSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(FWindow, &w, &h);
    return {w, h};
}

void SdlWindow::Show() {
    if (FVisible) return;
    FVisible = true;
    if (FConnection) {
        // Windows made outside the video library are mapped on our connection:
        // the library would wait for a map notice it never asked for.
        XMapRaised(FConnection, Handle());
        XSync(FConnection, False);
        return;
    }
    SDL_ShowWindow(FWindow);
    if (FCoversScreen) {
        RequestFullScreenState();
        SDL_RaiseWindow(FWindow);
    }
}

void SdlWindow::Hide() {
    if (!FVisible) return;
    FVisible = false;
    if (!FOwnsInput) return; // an adopted window stays its owner's to hide
    if (FConnection) {
        XUnmapWindow(FConnection, Handle());
        XSync(FConnection, False);
    } else {
        SDL_HideWindow(FWindow);
    }
}

bool SdlWindow::Visible() const {
    return FVisible;
}

bool SdlWindow::HostAlive() const {
    if (!FConnection || FHost == None) return true;
    int width = 0, height = 0;
    return WindowSize(FConnection, FHost, &width, &height);
}

bool SdlWindow::FollowHostSize() {
    int width = 0, height = 0;
    TRect monitor{};
    if (FConnection && FHost != None) {
        if (!WindowSize(FConnection, FHost, &width, &height)) return false;
    } else if (FCoversScreen) {
        // Only a change of the monitor counts: a window manager may keep the
        // window a little off the monitor's size, and that is its business.
        const std::vector<TRect> monitors = CurrentMonitors();
        // A monitor that went away leaves its window where it was.
        if (FMonitor >= monitors.size() || monitors[FMonitor] == FMonitorSeen) return false;
        monitor = FMonitorSeen = monitors[FMonitor];
        width = monitor.Width();
        height = monitor.Height();
    } else {
        return false; // a plain window hears of its size from the window manager
    }
    const TSize now = ClientSize();
    if (width <= 0 || height <= 0) return false;
    if (FCoversScreen) {
        // A monitor that moved on the desktop takes its window along.
        int left = 0, top = 0;
        SDL_GetWindowPosition(FWindow, &left, &top);
        if (left != monitor.Left || top != monitor.Top)
            SDL_SetWindowPosition(FWindow, monitor.Left, monitor.Top);
    }
    if (width == now.cx && height == now.cy) return false;
    if (FConnection && FOwnsInput) {
        // Our child of the host: made on our connection, so resized there.
        XResizeWindow(FConnection, Handle(), unsigned(width), unsigned(height));
        XSync(FConnection, False);
    }
    if (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
        // The video library only sizes a full-screen window as it enters full screen.
        SDL_SetWindowFullscreen(FWindow, 0);
        SDL_SetWindowSize(FWindow, width, height);
        SDL_SetWindowFullscreen(FWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // The library learns the size (a lent or child window has it already)
        // and posts the size change, which makes a new surface.
        SDL_SetWindowSize(FWindow, width, height);
    }
    return true;
}

_XDisplay* SdlWindow::XConnection() const {
    if (FConnection) return FConnection;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(FWindow, &info) && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.display;
    return nullptr;
}

std::vector<TRect> SdlWindow::CurrentMonitors() const {
    Display* display = XConnection();
    return display ? MonitorsOf(display) : std::vector<TRect>{};
}

std::optional<std::size_t> SdlWindow::MonitorIndex() const {
    if (FCoversScreen) return FMonitor;
    Display* display = XConnection();
    if (!display) return std::nullopt;
    const Window window = FHost != None ? FHost : Handle();
    XErrorTrap trap(display);
    XWindowAttributes attributes{};
    int left = 0, top = 0;
    Window child = None;
    const bool found =
        XGetWindowAttributes(display, window, &attributes) &&
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &left, &top, &child);
    if (!trap.Sync() || !found) return std::nullopt;
    const std::vector<TRect> monitors = MonitorsOf(display);
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].Contains(left + attributes.width / 2, top + attributes.height / 2))
            return i;
    return std::nullopt;
}

void SdlWindow::Present(const Bitmap& frame, std::span<const TRect> rects) {
    SDL_Surface* surface = SDL_GetWindowSurface(FWindow); // re-made after a resize
    if (!surface) return;
    const TRect limit = Intersect(frame.bounds(), TRect{0, 0, surface->w, surface->h});
    const bool xrgb = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                      surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    const int bpp = surface->format->BytesPerPixel;
    std::vector<SDL_Rect> updates;
    updates.reserve(rects.size());
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (const TRect& rect : rects) {
        const TRect r = Intersect(rect, limit);
        if (r.IsEmpty()) continue;
        if (xrgb) {
            CopyRowsToXrgb(frame, r, surface);
        } else {
            SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_BGR24,
                              frame.row(r.Top) + r.Left * Bitmap::kBytesPerPixel, frame.stride(),
                              surface->format->format,
                              static_cast<std::uint8_t*>(surface->pixels) + r.Top * surface->pitch +
                                  r.Left * bpp,
                              surface->pitch);
        }
        updates.push_back(SDL_Rect{r.Left, r.Top, r.Width(), r.Height()});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // The X back end syncs with the server here, so the frame is on screen
    // when this returns.
    if (!updates.empty())
        SDL_UpdateWindowSurfaceRects(FWindow, updates.data(), int(updates.size()));
}

} // namespace orvel
