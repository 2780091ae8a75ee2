/*
 * Shows one full-screen surface on an output, as a layer-shell overlay or as a full-screen xdg
 * toplevel, whichever role the display chose. The constructor commits the bare surface and pumps
 * the display until the first configure, so the size is known when it returns. Present copies a
 * frame's changed rectangles into a shared-memory XRGB8888 buffer that the compositor has
 * released, and records those rectangles as stale in the other buffers so each buffer is brought
 * up to date when it is reused. Close requests, size changes and paint requests reach the show as
 * messages through the display's Post.
 */
#include "wayland/wayland_window.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>

#include "idle-inhibit-client.h"
#include "wayland/wayland_display.h"
#include "wlr-layer-shell-client.h"
#include "xdg-shell-client.h"

namespace orvel {
namespace {

// Above this many rectangles a buffer's stale parts are kept as one.
constexpr std::size_t kMaxStaleRects = 16;
// More buffers than this means the compositor holds them all: the frame is
// dropped rather than memory piled up.
constexpr std::size_t kMaxBuffers = 3;
// Each XRGB8888 pixel takes four bytes, so a row's stride is width * 4.
constexpr int kBytesPerShmPixel = 4;

} // namespace

// One shared-memory buffer and the parts of it older than the frame.
struct WaylandWindow::Buffer {
    wl_buffer* buffer = nullptr;
    std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    TSize size{};
    bool busy = false; // the compositor has it
    // The rectangles drawn into other buffers since this one was last drawn; Present copies them
    // first.
    std::vector<TRect> stale;

    // The descriptor was closed when the buffer was made; the mapping alone keeps the memory.
    ~Buffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (data) munmap(data, bytes);
    }
    int Stride() const { return size.cx * kBytesPerShmPixel; }
    // Once a seventeenth rectangle arrives, the list becomes their single union: more copying
    // later, but the list stays bounded.
    void MarkStale(const TRect& rect) {
        stale.push_back(rect);
        if (stale.size() <= kMaxStaleRects) return;
        TRect all{};
        for (const TRect& r : stale)
            all = Union(all, r);
        stale.assign(1, all);
    }
};

// Static trampolines for the listeners. `data` is the pointer given to add_listener: the Buffer
// for Release and the window for all the others.
struct WaylandWindow::Handlers {
    // Clears busy so FreeBuffer can hand the buffer out again.
    static void Release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
    static void LayerConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial,
                               std::uint32_t width, std::uint32_t height) {
        static_cast<WaylandWindow*>(data)->Configure(serial, int(width), int(height));
    }
    // Dropping the surface makes Show and Present do nothing, makes MonitorIndex return nothing
    // and ends the constructor's wait.
    static void LayerClosed(void* data, zwlr_layer_surface_v1*) {
        static_cast<WaylandWindow*>(data)->DropSurface();
    }
    // The toplevel's configure, which carries the size, comes before this one with the serial, so
    // the size it stored is used here.
    static void XdgConfigure(void* data, xdg_surface*, std::uint32_t serial) {
        auto* self = static_cast<WaylandWindow*>(data);
        self->Configure(serial, self->FPendingWidth, self->FPendingHeight);
    }
    static void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width,
                                  std::int32_t height, wl_array*) {
        auto* self = static_cast<WaylandWindow*>(data);
        self->FPendingWidth = width;
        self->FPendingHeight = height;
    }
    // The window is not destroyed here; Post queues WM_CLOSE only when the window is attached and
    // has a handler.
    static void ToplevelClose(void* data, xdg_toplevel*) {
        auto* self = static_cast<WaylandWindow*>(data);
        self->FDisplay.Post(self, {WM_CLOSE, 0, 0});
    }
    // A listener needs a function for every event, so these two do nothing.
    static void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
    static void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
};

WaylandWindow::WaylandWindow(WaylandDisplay& display, wl_output* output, const std::string& caption)
    : FDisplay(display), FOutput(output) {
    // Registered before the first Pump below, so the display knows the window while its events are
    // dispatched.
    display.Register(this);
    FSurface = wl_compositor_create_surface(display.Compositor());
    if (display.SurfaceRole() == WaylandDisplay::Role::Layer) {
        static constexpr zwlr_layer_surface_v1_listener listener{Handlers::LayerConfigure,
                                                                 Handlers::LayerClosed};
        FLayer =
            zwlr_layer_shell_v1_get_layer_surface(display.LayerShell(), FSurface, output,
                                                  ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "orvelsaver");
        zwlr_layer_surface_v1_add_listener(FLayer, &listener, this);
        // Anchored to all four edges with no size set, the surface fills the output; Configure
        // falls back to the output's area where a dimension is 0.
        zwlr_layer_surface_v1_set_anchor(
            FLayer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                        ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // -1 keeps other surfaces' exclusive zones from shrinking the overlay, so it also covers
        // panels.
        zwlr_layer_surface_v1_set_exclusive_zone(FLayer, -1);
        // 1 is exclusive keyboard focus in every version of the protocol.
        zwlr_layer_surface_v1_set_keyboard_interactivity(FLayer, 1);
    } else {
        static constexpr xdg_surface_listener surfaceListener{Handlers::XdgConfigure};
        static constexpr xdg_toplevel_listener toplevelListener{
            Handlers::ToplevelConfigure, Handlers::ToplevelClose, Handlers::ToplevelBounds,
            Handlers::ToplevelCapabilities};
        FXdgSurface = xdg_wm_base_get_xdg_surface(display.WmBase(), FSurface);
        xdg_surface_add_listener(FXdgSurface, &surfaceListener, this);
        FToplevel = xdg_surface_get_toplevel(FXdgSurface);
        xdg_toplevel_add_listener(FToplevel, &toplevelListener, this);
        xdg_toplevel_set_title(FToplevel, caption.c_str());
        xdg_toplevel_set_app_id(FToplevel, "orvelsaver");
        xdg_toplevel_set_fullscreen(FToplevel, output);
    }
    if (display.IdleInhibitor())
        FInhibitor =
            zwp_idle_inhibit_manager_v1_create_inhibitor(display.IdleInhibitor(), FSurface);
    // This commit has no buffer: it asks for the first configure, which must be acked before any
    // buffer is attached.
    wl_surface_commit(FSurface);
    // The show sizes its back buffer by ClientSize right after making the window.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Ends at the first configure, when the surface is dropped, or after two seconds, waiting at
    // most 100 ms per pump.
    while (FSurface && !FConfigured && std::chrono::steady_clock::now() < end)
        FDisplay.Pump(100);
}

// Forget comes first, so input focus no longer points at the window; Flush sends the destroy
// requests now, as no further Pump may follow.
WaylandWindow::~WaylandWindow() {
    FDisplay.Forget(this);
    DropSurface();
    FDisplay.Flush();
}

// Buffers go first and the role objects go before the wl_surface; nulling each pointer lets this
// run again, e.g. after LayerClosed and then from the destructor.
void WaylandWindow::DropSurface() {
    FBuffers.clear();
    if (FInhibitor) zwp_idle_inhibitor_v1_destroy(FInhibitor);
    FInhibitor = nullptr;
    if (FLayer) zwlr_layer_surface_v1_destroy(FLayer);
    if (FToplevel) xdg_toplevel_destroy(FToplevel);
    if (FXdgSurface) xdg_surface_destroy(FXdgSurface);
    if (FSurface) wl_surface_destroy(FSurface);
    FLayer = nullptr;
    FToplevel = nullptr;
    FXdgSurface = nullptr;
    FSurface = nullptr;
}

// Example: a configure of 0 by 0 on an output whose area is 1920 by 1080 gives 1920 by 1080. The
// first configure sets FSize without WM_SIZE, since the show reads the size after construction; a
// later change posts WM_SIZE, and a size that is unchanged or not positive is ignored.
void WaylandWindow::Configure(std::uint32_t serial, int width, int height) {
    if (FLayer) zwlr_layer_surface_v1_ack_configure(FLayer, serial);
    if (FXdgSurface) xdg_surface_ack_configure(FXdgSurface, serial);
    const TRect area = FDisplay.AreaOf(FOutput);
    const TSize size{width > 0 ? width : area.Width(), height > 0 ? height : area.Height()};
    const bool first = !FConfigured;
    FConfigured = true;
    if (size == FSize || size.cx <= 0 || size.cy <= 0) return;
    FSize = size;
    if (!first) FDisplay.Post(this, {WM_SIZE, 0, MakePointLParam(size.cx, size.cy)});
}

void WaylandWindow::Show() {
    if (FVisible || !FSurface) return;
    FVisible = true;
    // A black buffer maps the surface at once; the show's first frame follows
    // the paint request.
    if (Buffer* buffer = FreeBuffer()) {
        const TRect all{0, 0, FSize.cx, FSize.cy};
        buffer->stale.clear();
        Commit(*buffer, std::span<const TRect>(&all, 1));
    }
    FDisplay.Post(this, {WM_PAINT, 0, 0});
}

void WaylandWindow::Hide() {
    if (!FVisible) return;
    FVisible = false;
    if (!FSurface) return;
    // Committing a null buffer unmaps the surface.
    wl_surface_attach(FSurface, nullptr, 0, 0);
    wl_surface_commit(FSurface);
    FDisplay.Flush();
}

WaylandWindow::Buffer* WaylandWindow::FreeBuffer() {
    // Free buffers of an old size go at once; busy ones wait until a later call finds them
    // released.
    std::erase_if(FBuffers,
                  [&](const std::unique_ptr<Buffer>& b) { return !b->busy && b->size != FSize; });
    for (int tries = 0; tries < 3; ++tries) {
        for (const auto& b : FBuffers)
            if (!b->busy && b->size == FSize) return b.get();
        // With fewer than two buffers, a new one is made instead of waiting.
        if (FBuffers.size() < 2) break;
        // The compositor gives a buffer back once it has read it.
        FDisplay.Pump(20);
    }
    // Example: 1920 by 1080 gives stride 7680 and 8,294,400 bytes; already three buffers, or a
    // size that is not positive, drops the frame.
    if (FBuffers.size() >= kMaxBuffers || FSize.cx <= 0 || FSize.cy <= 0) return nullptr;
    auto buffer = std::make_unique<Buffer>();
    buffer->size = FSize;
    buffer->bytes = std::size_t(buffer->Stride()) * std::size_t(FSize.cy);
    const int fd = memfd_create("orvelsaver-frame", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, off_t(buffer->bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    buffer->data = static_cast<std::uint8_t*>(data);
    wl_shm_pool* pool = wl_shm_create_pool(FDisplay.Shm(), fd, int(buffer->bytes));
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, FSize.cx, FSize.cy, buffer->Stride(),
                                               WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory after the pool and descriptor are gone.
    wl_shm_pool_destroy(pool);
    close(fd);
    static constexpr wl_buffer_listener listener{Handlers::Release};
    wl_buffer_add_listener(buffer->buffer, &listener, buffer.get());
    // A new buffer is black: all of it is older than any frame.
    buffer->stale.push_back({0, 0, FSize.cx, FSize.cy});
    FBuffers.push_back(std::move(buffer));
    return FBuffers.back().get();
}

// Each rectangle is clipped to both the frame and the buffer; three bytes are copied per pixel and
// the fourth is set to 0xFF.
void WaylandWindow::CopyRows(const Bitmap& frame, std::span<const TRect> rects, Buffer& buffer) {
    const TRect limit = Intersect(frame.bounds(), {0, 0, buffer.size.cx, buffer.size.cy});
    for (const TRect& rect : rects) {
        const TRect r = Intersect(rect, limit);
        if (r.IsEmpty()) continue;
        for (int y = r.Top; y < r.Bottom; ++y) {
            // Blue, green, red in the frame; blue, green, red, unused in a
            // little-endian XRGB8888 word.
            const std::uint8_t* from = frame.row(y) + r.Left * Bitmap::kBytesPerPixel;
            std::uint8_t* to =
                buffer.data + std::size_t(y) * buffer.Stride() + r.Left * kBytesPerShmPixel;
            for (int n = r.Width(); n > 0; --n, from += 3, to += 4) {
                std::memcpy(to, from, 3);
                to[3] = 0xFF;
            }
        }
    }
}

void WaylandWindow::Commit(Buffer& buffer, std::span<const TRect> damage) {
    wl_surface_attach(FSurface, buffer.buffer, 0, 0);
    for (const TRect& r : damage)
        wl_surface_damage_buffer(FSurface, r.Left, r.Top, r.Width(), r.Height());
    wl_surface_commit(FSurface);
    // Stays busy until the compositor's release; the flush sends the commit without waiting for
    // the next pass of the loop.
    buffer.busy = true;
    FDisplay.Flush();
}

// Example with two buffers A and B: a frame changing R1 goes to A, and B gets R1 as stale; the
// next frame changing R2 goes to B, which copies R1 and R2, and A gets R2 as stale. The damage
// covers every rectangle that was copied.
void WaylandWindow::Present(const Bitmap& frame, std::span<const TRect> rects) {
    if (!FVisible || !FSurface || rects.empty()) return;
    Buffer* buffer = FreeBuffer();
    if (!buffer) return;
    // What this buffer missed of the frames that went to the others, then this frame.
    std::vector<TRect> copy = std::move(buffer->stale);
    // A moved-from vector is valid but its contents are unspecified, so it is cleared before
    // reuse.
    buffer->stale.clear();
    copy.insert(copy.end(), rects.begin(), rects.end());
    CopyRows(frame, copy, *buffer);
    for (const auto& other : FBuffers)
        if (other.get() != buffer)
            for (const TRect& r : rects)
                other->MarkStale(r);
    Commit(*buffer, copy);
}

std::vector<TRect> WaylandWindow::CurrentMonitors() const {
    return FDisplay.Monitors();
}

std::optional<std::size_t> WaylandWindow::MonitorIndex() const {
    // Nothing once the surface is dropped; otherwise the output's place in Monitors().
    return FSurface ? FDisplay.MonitorOf(FOutput) : std::nullopt;
}

} // namespace orvel
