/*
 * Owns one display server for a test, either Xvfb with one screen or Xinerama heads, or the
 * monitors server, together with one Xlib connection to it through which every query goes. Each
 * constructor connects only when its server runs, so Ok() is false if either step failed. Window
 * lookups list the root's children, keep the viewable ones and compare WM_NAME. Run starts a
 * client with DISPLAY pointed at this server, waits for it, and then syncs the test's own
 * connection. WaitUntil polls a condition against a deadline.
 */
#include "x_display.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace orvel::test {
namespace {

// XSetErrorHandler is process-wide; returning 0 keeps a BadWindow for a window that vanished
// between listing and querying from ending the test, and the failed call then returns 0.
int IgnoreErrors(::Display*, XErrorEvent*) {
    return 0;
}

pid_t Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions, char** env) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH for the program, so a bare name such as "xdotool" works; argv
    // only borrows `args`, which outlive the call.
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), env) != 0) return -1;
    return pid;
}

} // namespace

XDisplay::XDisplay(int width, int height) : FServer(std::make_unique<XvfbServer>(width, height)) {
    if (FServer->Running()) Connect(FServer->Display());
}

XDisplay::XDisplay(const std::vector<std::pair<int, int>>& xineramaHeads)
    : FServer(std::make_unique<XvfbServer>(xineramaHeads)) {
    if (FServer->Running()) Connect(FServer->Display());
}

XDisplay::XDisplay(const std::vector<MonitorSize>& monitors, const std::filesystem::path& folder)
    : FMonitors(std::make_unique<MonitorsServer>(monitors, folder)) {
    if (FMonitors->Running()) Connect(FMonitors->Display());
}

void XDisplay::Connect(const std::string& name) {
    FName = name;
    FConnection = XOpenDisplay(FName.c_str());
    if (FConnection) XSetErrorHandler(IgnoreErrors); // windows of the saver come and go
}

XDisplay::~XDisplay() {
    if (FConnection) XCloseDisplay(FConnection);
}

Window XDisplay::FindWindow(const std::string& name) const {
    // XQueryTree lists children bottom-most first, so with several matches this is the lowest in
    // stacking order.
    const std::vector<Window> found = FindWindows(name);
    return found.empty() ? 0 : found.front();
}

std::vector<Window> XDisplay::FindWindows(const std::string& name) const {
    std::vector<Window> found;
    for (Window w : MappedTopLevels()) {
        char* text = nullptr;
        // Windows without a name are skipped; the returned text must be freed with XFree.
        if (XFetchName(FConnection, w, &text) && text) {
            if (name == text) found.push_back(w);
            XFree(text);
        }
    }
    return found;
}

std::vector<Window> XDisplay::Children(Window parent) const {
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(FConnection, parent, &root, &up, &children, &count)) {
        result.assign(children, children + count);
        if (children) XFree(children);
    }
    return result;
}

std::vector<Window> XDisplay::MappedTopLevels() const {
    std::vector<Window> result;
    for (Window w : Children(Root())) {
        XWindowAttributes a{};
        // Top-level windows that are unmapped or unviewable are left out.
        if (XGetWindowAttributes(FConnection, w, &a) && a.map_state == IsViewable)
            result.push_back(w);
    }
    return result;
}

std::uint32_t XDisplay::Pixel(Window window, int x, int y) const {
    // Reads a single pixel; it fails for a window that is gone or a point outside it.
    XImage* image = XGetImage(FConnection, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFF000000u;
    // On a 24-bit TrueColor screen the pixel value is already 0xRRGGBB; the mask drops any higher
    // bits, so a read pixel can never equal the 0xFF000000 failure value.
    const std::uint32_t pixel = XGetPixel(image, 0, 0) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

bool XDisplay::PointerVisible() const {
    XFixesCursorImage* image = XFixesGetCursorImage(FConnection);
    if (!image) return false;
    bool opaque = false;
    for (int i = 0; i < image->width * image->height && !opaque; ++i)
        opaque = (image->pixels[i] >> 24) != 0;
    XFree(image);
    return opaque;
}

std::vector<int> XDisplay::Geometry(Window window) const {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(FConnection, window, &a)) return {-1, -1, -1, -1};
    return {a.x, a.y, a.width, a.height};
}

Window XDisplay::CreateWindow(Window parent, int x, int y, int width, int height) {
    const int screen = DefaultScreen(FConnection);
    Window w =
        XCreateSimpleWindow(FConnection, parent, x, y, width, height, 0,
                            BlackPixel(FConnection, screen), BlackPixel(FConnection, screen));
    XMapWindow(FConnection, w);
    // Syncs so the window exists and is mapped on the server before its id goes to another
    // process.
    XSync(FConnection, False);
    return w;
}

bool XDisplay::XDoTool(const std::vector<std::string>& args) const {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return Run(command);
}

bool XDisplay::Run(const std::vector<std::string>& command) const {
    const std::string display = "DISPLAY=" + FName;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(display.c_str()));
    env.push_back(nullptr);
    const pid_t pid = Spawn(command, nullptr, env.data());
    int status = 0;
    // A failed spawn or wait gives false, as does a nonzero exit or death by a signal.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return false;
    XSync(FConnection, False);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is checked at least once, even with a timeout of 0; after the deadline it is
    // not checked again.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace orvel::test
