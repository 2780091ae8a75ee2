#pragma once
// The show's display server on a Wayland compositor, on plain wayland-client:
// one surface per output, as a layer-shell overlay where the compositor offers
// layer-shell and as a full-screen toplevel where it does not. The loop sleeps
// on the connection, a wake-up descriptor and the termination signals'
// descriptor; the seat's keys and pointer become the same messages the X11
// path gives, and outputs that come or go post WM_DISPLAYCHANGE to every
// attached window. Only the show's full-screen windows are made here: the
// preview's child and a lent window are X11 windows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/termination_signals.h"
#include "os/wake_event.h"
#include "platform/display_server.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct wl_output;
struct wl_surface;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwp_idle_inhibit_manager_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace orvel {

class WaylandWindow;

class WaylandDisplay final : public DisplayServer {
  public:
    // How the show's surfaces are kept above everything else.
    enum class Role { Layer, Fullscreen };

    // Connects to the compositor named by the environment and becomes `loop`'s
    // wake source; null when there is none, or it lacks a compositor, shared
    // memory, a seat, an output or both shells. `preferFullscreen` takes the
    // full-screen toplevel even where layer-shell is offered.
    static std::unique_ptr<WaylandDisplay> Open(EventLoop& loop, bool preferFullscreen);
    // The display open now, or null: the desktop asks it for the monitors.
    static WaylandDisplay* Current();
    ~WaylandDisplay() override;
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    // A surface on the monitor `monitor` of Monitors(), or on the first
    // monitor without a show window where that one has one already.
    std::unique_ptr<NativeWindow> CreateFullScreen(const std::string& caption,
                                                   std::size_t monitor) override;
    // X11 windows only: none here.
    std::unique_ptr<NativeWindow> CreateChild(HWND) override { return nullptr; }
    std::unique_ptr<NativeWindow> CreatePlain(const std::string&, const TRect&) override {
        return nullptr;
    }
    std::unique_ptr<NativeWindow> Adopt(HWND) override { return nullptr; }
    void Attach(NativeWindow* window) override;
    void Detach(NativeWindow* window) override;

    void Wait(int timeoutMs) override;
    void Wake() override;

    Role SurfaceRole() const { return FRole; }
    // The outputs' logical areas, from left to right (then top to bottom).
    std::vector<TRect> Monitors() const;
    // The place of `output` in Monitors(), or nothing when it is not there.
    std::optional<std::size_t> MonitorOf(const wl_output* output) const;
    // The logical area of `output`, empty when unknown.
    TRect AreaOf(const wl_output* output) const;
    void SetPointerHidden(bool hidden);

    // For the windows.
    wl_compositor* Compositor() const { return FCompositor; }
    wl_shm* Shm() const { return FShm; }
    xdg_wm_base* WmBase() const { return FWmBase; }
    zwlr_layer_shell_v1* LayerShell() const { return FLayerShell; }
    // Null where the compositor cannot be held off going idle.
    zwp_idle_inhibit_manager_v1* IdleInhibitor() const { return FIdleInhibitor; }
    // Reads and dispatches what the compositor sent within `timeoutMs`;
    // true when anything was dispatched.
    bool Pump(int timeoutMs);
    void Flush();
    // Queues `message` for `window` when it is attached and has a handler.
    void Post(WaylandWindow* window, const TMessage& message);
    // A window made here, from its start to its end (which the input's focus
    // forgets).
    void Register(WaylandWindow* window);
    void Forget(WaylandWindow* window);

  private:
    struct Output {
        std::uint32_t name = 0;
        wl_output* output = nullptr;
        zxdg_output_v1* xdgOutput = nullptr;
        int x = 0, y = 0, modeWidth = 0, modeHeight = 0; // from wl_output
        std::optional<TRect> logical;                    // from the xdg output
        bool ready = false;
        TRect Area() const;
    };
    struct Handlers;
    friend struct Handlers;

    WaylandDisplay(EventLoop& loop, wl_display* display);
    void BindOutput(std::uint32_t name, std::uint32_t version);
    void WatchOutput(Output& output);
    void RemoveOutput(std::uint32_t name);
    WaylandWindow* WindowOf(const wl_surface* surface) const;
    void PostInput(WaylandWindow* window, const TMessage& message);
    bool TakeQuitRequest();
    void TellMonitorsChanged();

    EventLoop& FLoop;
    std::unique_ptr<TerminationSignals> FSignals;
    std::unique_ptr<WakeEvent> FWake;
    wl_display* FDisplay;
    wl_registry* FRegistry = nullptr;
    wl_compositor* FCompositor = nullptr;
    wl_shm* FShm = nullptr;
    wl_seat* FSeat = nullptr;
    wl_keyboard* FKeyboard = nullptr;
    wl_pointer* FPointer = nullptr;
    xdg_wm_base* FWmBase = nullptr;
    zwlr_layer_shell_v1* FLayerShell = nullptr;
    zxdg_output_manager_v1* FOutputManager = nullptr;
    zwp_idle_inhibit_manager_v1* FIdleInhibitor = nullptr;
    std::vector<std::unique_ptr<Output>> FOutputs;
    Role FRole = Role::Layer;
    bool FMonitorsChanged = false;

    xkb_context* FXkb = nullptr;
    xkb_keymap* FKeymap = nullptr;
    xkb_state* FKeyState = nullptr;

    std::vector<WaylandWindow*> FWindows;     // attached, the main one first
    std::vector<WaylandWindow*> FMade;        // alive, made by this display
    WaylandWindow* FPointerWindow = nullptr;  // under the pointer
    WaylandWindow* FKeyboardWindow = nullptr; // with the keyboard focus
    std::uint32_t FEnterSerial = 0;
    int FPointerX = 0, FPointerY = 0;
    bool FPointerHidden = false;
};

} // namespace orvel
