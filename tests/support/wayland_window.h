#pragma once
// An ordinary window of a test's own Wayland client: an xdg toplevel showing
// one colour, mapped when Open returns. Each test target that uses it
// generates the xdg-shell client header.

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "xdg-shell-client.h"

namespace orvel::test {

class WaylandWindow {
  public:
    WaylandWindow() = default;
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;
    // Destroys its proxies before the client disconnects, so none is lost.
    ~WaylandWindow() {
        if (FToplevel) xdg_toplevel_destroy(FToplevel);
        if (FRole) xdg_surface_destroy(FRole);
        if (FSurface) wl_surface_destroy(FSurface);
        if (FBuffer) wl_buffer_destroy(FBuffer);
    }

    // A toplevel of `colour` (XRGB) at the size the compositor gives it, or
    // `width` x `height` where it leaves the size to the client. True once
    // the compositor has the window's buffer.
    bool Open(wl_display* display, wl_compositor* compositor, wl_shm* shm, xdg_wm_base* shell,
              std::uint32_t colour, int width, int height) {
        FWidth = width, FHeight = height;
        FSurface = wl_compositor_create_surface(compositor);
        FRole = xdg_wm_base_get_xdg_surface(shell, FSurface);
        static constexpr xdg_surface_listener surfaceListener{
            [](void* data, xdg_surface* s, std::uint32_t serial) {
                xdg_surface_ack_configure(s, serial);
                static_cast<WaylandWindow*>(data)->FConfigured = true;
            }};
        xdg_surface_add_listener(FRole, &surfaceListener, this);
        FToplevel = xdg_surface_get_toplevel(FRole);
        static constexpr xdg_toplevel_listener toplevelListener{
            [](void* data, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) {
                auto* self = static_cast<WaylandWindow*>(data);
                if (w > 0 && h > 0) self->FWidth = w, self->FHeight = h;
            },
            [](void*, xdg_toplevel*) {}, [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
            [](void*, xdg_toplevel*, wl_array*) {}};
        xdg_toplevel_add_listener(FToplevel, &toplevelListener, this);
        wl_surface_commit(FSurface);
        while (!FConfigured && wl_display_dispatch(display) >= 0) {
        }
        const int stride = FWidth * 4;
        const std::size_t bytes = std::size_t(stride) * std::size_t(FHeight);
        const int fd = memfd_create("test-window", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0) {
            if (fd >= 0) close(fd);
            return false;
        }
        void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels != MAP_FAILED) {
            std::fill_n(static_cast<std::uint32_t*>(pixels), bytes / 4, colour);
            munmap(pixels, bytes);
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(bytes));
        FBuffer =
            wl_shm_pool_create_buffer(pool, 0, FWidth, FHeight, stride, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_surface_attach(FSurface, FBuffer, 0, 0);
        wl_surface_damage(FSurface, 0, 0, FWidth, FHeight);
        wl_surface_commit(FSurface);
        return wl_display_roundtrip(display) >= 0;
    }

    wl_surface* Surface() const { return FSurface; }

  private:
    wl_surface* FSurface = nullptr;
    xdg_surface* FRole = nullptr;
    xdg_toplevel* FToplevel = nullptr;
    wl_buffer* FBuffer = nullptr;
    bool FConfigured = false;
    int FWidth = 0, FHeight = 0;
};

} // namespace orvel::test
