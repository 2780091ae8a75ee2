#pragma once
// One show surface on one Wayland output: a layer-shell overlay anchored to
// all four edges, or a full-screen toplevel on that output. Frames go to the
// compositor in shared-memory buffers, two or more of them, so the compositor
// never reads one being written. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/native_window.h"

struct wl_buffer;
struct wl_output;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;
struct zwp_idle_inhibitor_v1;

namespace orvel {

class WaylandDisplay;

class WaylandWindow final : public NativeWindow {
  public:
    // Makes the surface and its role on `output` and waits for the
    // compositor's first configure; check Configured().
    WaylandWindow(WaylandDisplay& display, wl_output* output, const std::string& caption);
    ~WaylandWindow() override;
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    bool Configured() const { return FConfigured; }
    wl_surface* Surface() const { return FSurface; }
    wl_output* Output() const { return FOutput; }
    // Its output went away (or the compositor closed the surface): the
    // surface goes, the window stays, showing nothing.
    void DropSurface();

    TSize ClientSize() const override { return FSize; }
    void Show() override;
    void Hide() override;
    bool Visible() const override { return FVisible; }
    bool OwnsInput() const override { return true; }
    void Present(const Bitmap& frame, std::span<const TRect> rects) override;
    bool HostAlive() const override { return true; }
    // The compositor tells of a new size by configure, which posts WM_SIZE
    // itself: nothing is left to follow here.
    bool FollowHostSize() override { return false; }
    std::vector<TRect> CurrentMonitors() const override;
    std::optional<std::size_t> MonitorIndex() const override;
    HWND Handle() const override { return 0; }

  private:
    struct Buffer;
    struct Handlers;
    friend struct Handlers;

    // A configure of `width` x `height` (0: the output's) with `serial` to ack.
    void Configure(std::uint32_t serial, int width, int height);
    // A free buffer of the current size, made when none is free; null when
    // none can be had.
    Buffer* FreeBuffer();
    // Copies `rects` of `frame` into `buffer`, converting each row.
    static void CopyRows(const Bitmap& frame, std::span<const TRect> rects, Buffer& buffer);
    void Commit(Buffer& buffer, std::span<const TRect> damage);

    WaylandDisplay& FDisplay;
    wl_output* FOutput;
    wl_surface* FSurface = nullptr;
    zwlr_layer_surface_v1* FLayer = nullptr;
    xdg_surface* FXdgSurface = nullptr;
    xdg_toplevel* FToplevel = nullptr;
    // Holds the desktop's idle time (and its own saver) off while the surface shows.
    zwp_idle_inhibitor_v1* FInhibitor = nullptr;
    bool FConfigured = false;
    bool FVisible = false;
    TSize FSize{};
    int FPendingWidth = 0, FPendingHeight = 0; // of the toplevel's last configure
    std::vector<std::unique_ptr<Buffer>> FBuffers;
};

} // namespace orvel
