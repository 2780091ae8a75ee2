/*
 * Starts an Xvnc display server wide enough for the given monitors placed side by side, reachable
 * through a Unix socket in the given folder. With two or more monitors, it connects to that socket
 * as a remote-framebuffer client, completes the handshake and asks for one screen per monitor from
 * left to right. It then waits until RandR reports that many monitors, and FLaidOut records
 * whether this succeeded. The destructor stops the server through its process id.
 */
#include "monitors_server.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <cstring>

#include "support/xvfb_server.h"
#include "x_display.h"

namespace orvel::test {
namespace {

bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE, and a partial
        // send loops for the rest.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

bool ReceiveAll(int fd, std::uint8_t* bytes, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = recv(fd, bytes + got, count - got, 0);
        // Zero means the peer closed before count bytes arrived, which counts as failure.
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}

// Big-endian fields of the remote-framebuffer protocol.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    // Most significant byte first, so Put(out, 800, 2) pushes 0x03 then 0x20.
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Monitors the server reports to RandR clients now.
int ActiveMonitors(const std::string& display) {
    ::Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return 0;
    int count = 0;
    if (XRRMonitorInfo* info =
            XRRGetMonitors(connection, DefaultRootWindow(connection), True, &count))
        XRRFreeMonitors(info);
    XCloseDisplay(connection);
    return count;
}

} // namespace

MonitorsServer::MonitorsServer(const std::vector<MonitorSize>& monitors,
                               const std::filesystem::path& folder)
    : FSocket((folder / "desktop.socket").string()) {
    // Widths add and the height is the tallest, so 1920 by 1080 beside 1280 by 1024 gives 3200 by
    // 1080.
    int width = 0, height = 0;
    for (const MonitorSize& m : monitors) {
        width += m.width;
        height = std::max(height, m.height);
    }
    FPid = StartDisplayServer({"Xvnc", "-geometry",
                               std::to_string(width) + "x" + std::to_string(height), "-depth", "24",
                               "-SecurityTypes", "None", "-rfbport", "-1", "-rfbunixpath", FSocket,
                               "-nolisten", "tcp", "-noreset"},
                              FDisplay);
    // The layout is tried only once the server runs and has a display name; a single monitor
    // counts as laid out without it.
    if (FPid > 0 && !FDisplay.empty()) FLaidOut = monitors.size() < 2 || LayOut(monitors);
}

MonitorsServer::~MonitorsServer() {
    StopDisplayServer(FPid);
}

bool MonitorsServer::LayOut(const std::vector<MonitorSize>& monitors) const {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the length less one keep sun_path terminated, while a longer path is
    // cut short.
    std::strncpy(address.sun_path, FSocket.c_str(), sizeof address.sun_path - 1);
    // ok threads through every step, so the first failure skips the rest while the socket is still
    // closed at the end.
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;

    // Handshake: version 3.8, no security, a shared session.
    std::uint8_t buffer[24];
    const std::string version = "RFB 003.008\n";
    ok = ok && ReceiveAll(fd, buffer, 12) &&
         SendAll(fd, std::vector<std::uint8_t>(version.begin(), version.end()));
    std::uint8_t types = 0;
    ok = ok && ReceiveAll(fd, &types, 1) && types > 0;
    std::vector<std::uint8_t> offered(types);
    // The offered list is read only to clear it from the stream. The client picks type 1, requires
    // a zero 4-byte result, then sends its one-byte init.
    ok = ok && ReceiveAll(fd, offered.data(), types) && SendAll(fd, {1}) &&
         ReceiveAll(fd, buffer, 4) && Get32(buffer) == 0 && SendAll(fd, {1});
    // The server's greeting: size, pixel format, then its name.
    ok = ok && ReceiveAll(fd, buffer, 24);
    // The last four of the 24 bytes give the name's length; the name is read only to move past it.
    std::vector<std::uint8_t> name(ok ? Get32(buffer + 20) : 0);
    ok = ok && ReceiveAll(fd, name.data(), name.size());

    // The client takes desktop layouts, then asks for one monitor beside the other.
    std::vector<std::uint8_t> request{2, 0};
    Put(request, 1, 2);
    Put(request, std::uint32_t(-308), 4);
    int width = 0, height = 0;
    for (const MonitorSize& m : monitors) {
        width += m.width;
        height = std::max(height, m.height);
    }
    request.insert(request.end(), {251, 0});
    Put(request, std::uint32_t(width), 2);
    Put(request, std::uint32_t(height), 2);
    // Screen count and a padding byte, then 16 bytes per screen: id from 1, left edge, top 0,
    // width, height and zero flags.
    request.insert(request.end(), {std::uint8_t(monitors.size()), 0});
    int left = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        Put(request, std::uint32_t(i + 1), 4);
        Put(request, std::uint32_t(left), 2);
        Put(request, 0, 2);
        Put(request, std::uint32_t(monitors[i].width), 2);
        Put(request, std::uint32_t(monitors[i].height), 2);
        Put(request, 0, 4);
        left += monitors[i].width;
    }
    ok = ok && SendAll(fd, request) &&
         WaitUntil([&] { return ActiveMonitors(FDisplay) == int(monitors.size()); });
    close(fd);
    return ok;
}

} // namespace orvel::test
