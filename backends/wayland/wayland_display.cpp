/*
 * Connects to the Wayland compositor and turns its events into the saver's window messages. Open
 * binds the globals through the registry listener, waits out their first events with roundtrips,
 * and refuses a compositor that lacks anything the show needs. The nested Handlers struct holds
 * every listener callback; each writes either into the display's fields or into one Output record
 * per wl_output. Windows join FMade through Register and FWindows through Attach, and input and
 * monitor changes are posted to the attached ones through the EventLoop. Wait is the loop's
 * blocking point: it reads the connection, watches quit signals and the wake descriptor, then
 * reports monitor changes.
 */
#include "wayland/wayland_display.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>

#include "idle-inhibit-client.h"
#include "wayland/wayland_input.h"
#include "wayland/wayland_window.h"
#include "wlr-layer-shell-client.h"
#include "xdg-output-client.h"
#include "xdg-shell-client.h"

namespace orvel {
namespace {

// Set to the display once Open succeeds and cleared by its destructor. Output callbacks receive an
// Output rather than the display, so they flag monitor changes through this pointer.
WaylandDisplay* current = nullptr;

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
        std::uint32_t offered, std::uint32_t wanted) {
    // Binds at the lower of the offered version and the version the handlers here were written
    // for. A newer compositor is therefore not asked for events without handlers, and an older one
    // is not asked for more than it has.
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

} // namespace

TRect WaylandDisplay::Output::Area() const {
    // The xdg-output logical rectangle is used when the compositor sent one; otherwise the area is
    // the output's position with the pixel size of its current mode.
    if (logical) return *logical;
    return Bounds(x, y, modeWidth, modeHeight);
}

struct WaylandDisplay::Handlers {
    // The registry: globals come and go.
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* iface,
                       std::uint32_t version) {
        auto* self = static_cast<WaylandDisplay*>(data);
        const std::string_view interface = iface;
        // Interfaces are matched by their protocol names. Only the first seat is bound, and
        // outputs can arrive at any time, so they go to BindOutput.
        if (interface == wl_compositor_interface.name)
            self->FCompositor =
                Bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
        else if (interface == wl_shm_interface.name)
            self->FShm = Bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
        else if (interface == wl_seat_interface.name && !self->FSeat) {
            self->FSeat = Bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
            // The listener is static because libwayland keeps its address for as long as the proxy
            // lives.
            static constexpr wl_seat_listener listener{SeatCapabilities, SeatName};
            wl_seat_add_listener(self->FSeat, &listener, self);
        } else if (interface == xdg_wm_base_interface.name) {
            self->FWmBase = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 2);
            static constexpr xdg_wm_base_listener listener{Ping};
            xdg_wm_base_add_listener(self->FWmBase, &listener, self);
        } else if (interface == zwlr_layer_shell_v1_interface.name)
            self->FLayerShell = Bind<zwlr_layer_shell_v1>(
                registry, name, zwlr_layer_shell_v1_interface, version, 2);
        else if (interface == zxdg_output_manager_v1_interface.name)
            self->FOutputManager = Bind<zxdg_output_manager_v1>(
                registry, name, zxdg_output_manager_v1_interface, version, 3);
        else if (interface == zwp_idle_inhibit_manager_v1_interface.name)
            self->FIdleInhibitor = Bind<zwp_idle_inhibit_manager_v1>(
                registry, name, zwp_idle_inhibit_manager_v1_interface, version, 1);
        else if (interface == wl_output_interface.name)
            self->BindOutput(name, version);
    }
    static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
        static_cast<WaylandDisplay*>(data)->RemoveOutput(name);
    }
    static void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
        // Answering each ping keeps the compositor from judging the client unresponsive.
        xdg_wm_base_pong(base, serial);
    }

    // An output's place and mode, applied at its done.
    static void OutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                               std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
        auto* output = static_cast<Output*>(data);
        // Only the position is kept from geometry; physical size, subpixel layout, make, model and
        // transform are ignored.
        output->x = x;
        output->y = y;
    }
    static void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                           std::int32_t height, std::int32_t) {
        // An output advertises all its modes, and only the current one sets its size.
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        auto* output = static_cast<Output*>(data);
        output->modeWidth = width;
        output->modeHeight = height;
    }
    static void OutputDone(void* data, wl_output*) {
        auto* output = static_cast<Output*>(data);
        // done closes a batch of output events, and only then does Monitors count the output.
        // During Open's roundtrips current is still null, so those first dones flag nothing.
        output->ready = true;
        if (current) current->FMonitorsChanged = true;
    }
    static void OutputScale(void*, wl_output*, std::int32_t) {}
    static void OutputName(void*, wl_output*, const char*) {}
    static void OutputDescription(void*, wl_output*, const char*) {}
    static void LogicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        auto* output = static_cast<Output*>(data);
        // Position and size arrive as separate events, and each keeps the other half of the
        // rectangle. Position (1920,0) followed by size 1280x720 gives Bounds(1920, 0, 1280, 720).
        const TRect was = output->logical.value_or(TRect{});
        output->logical = Bounds(x, y, was.Width(), was.Height());
    }
    static void LogicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
        auto* output = static_cast<Output*>(data);
        const TRect was = output->logical.value_or(TRect{});
        output->logical = Bounds(was.Left, was.Top, width, height);
    }
    static void XdgOutputDone(void*, zxdg_output_v1*) {}
    static void XdgOutputName(void*, zxdg_output_v1*, const char*) {}
    static void XdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

    // The seat's devices.
    static void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t caps) {
        auto* self = static_cast<WaylandDisplay*>(data);
        // Capabilities can change at any time: a device is taken when it appears and released when
        // it goes, so a keyboard plugged in later still reaches the windows.
        const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
        const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
        if (keyboard && !self->FKeyboard) {
            static constexpr wl_keyboard_listener listener{Keymap, KeyboardEnter, KeyboardLeave,
                                                           Key,    Modifiers,     RepeatInfo};
            self->FKeyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->FKeyboard, &listener, self);
        } else if (!keyboard && self->FKeyboard) {
            wl_keyboard_destroy(self->FKeyboard);
            self->FKeyboard = nullptr;
        }
        if (pointer && !self->FPointer) {
            static constexpr wl_pointer_listener listener{
                PointerEnter, PointerLeave, Motion,   Button,       Axis,
                Frame,        AxisSource,   AxisStop, AxisDiscrete, AxisValue120};
            self->FPointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(self->FPointer, &listener, self);
        } else if (!pointer && self->FPointer) {
            wl_pointer_destroy(self->FPointer);
            self->FPointer = nullptr;
        }
    }
    static void SeatName(void*, wl_seat*, const char*) {}

    static void Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size) {
        auto* self = static_cast<WaylandDisplay*>(data);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && self->FXkb) {
            // The keymap is read through a private read-only mapping, and strnlen stops at a
            // trailing NUL without reading past size. A keymap that fails to compile leaves the
            // previous one and its state in place.
            void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                xkb_keymap* keymap = xkb_keymap_new_from_buffer(
                    self->FXkb, static_cast<const char*>(text),
                    strnlen(static_cast<const char*>(text), size), XKB_KEYMAP_FORMAT_TEXT_V1,
                    XKB_KEYMAP_COMPILE_NO_FLAGS);
                munmap(text, size);
                if (keymap) {
                    xkb_state_unref(self->FKeyState);
                    xkb_keymap_unref(self->FKeymap);
                    self->FKeymap = keymap;
                    // A new state starts with no modifiers until the next Modifiers event.
                    self->FKeyState = xkb_state_new(keymap);
                }
            }
        }
        // The descriptor is closed whether or not the keymap was used.
        close(fd);
    }
    static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
                              wl_array*) {
        auto* self = static_cast<WaylandDisplay*>(data);
        // WindowOf returns null for a surface this display did not make, so keys then go to the
        // fallback in Key.
        self->FKeyboardWindow = self->WindowOf(surface);
    }
    static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        static_cast<WaylandDisplay*>(data)->FKeyboardWindow = nullptr;
    }
    static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                    std::uint32_t state) {
        auto* self = static_cast<WaylandDisplay*>(data);
        if (!self->FKeyState) return;
        // Evdev codes are 8 below XKB's.
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(self->FKeyState, key + 8);
        const bool alt = xkb_state_mod_name_is_active(self->FKeyState, XKB_MOD_NAME_ALT,
                                                      XKB_STATE_MODS_EFFECTIVE) > 0;
        // A key goes to the focused window, or, when none has focus, to the first attached window,
        // so a key can still end the show. With no window attached, PostInput drops it.
        WaylandWindow* window = self->FKeyboardWindow
                                    ? self->FKeyboardWindow
                                    : (self->FWindows.empty() ? nullptr : self->FWindows.front());
        self->PostInput(window, KeyMessage(sym, key, state == WL_KEYBOARD_KEY_STATE_PRESSED, alt));
    }
    static void Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
        auto* self = static_cast<WaylandDisplay*>(data);
        if (self->FKeyState)
            xkb_state_update_mask(self->FKeyState, depressed, latched, locked, 0, 0, group);
    }
    // Held keys do not repeat in the show: a repeat is never needed to end it.
    static void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

    static void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial,
                             wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        auto* self = static_cast<WaylandDisplay*>(data);
        self->FPointerWindow = self->WindowOf(surface);
        // The serial is kept because wl_pointer_set_cursor needs the latest enter serial;
        // SetPointerHidden uses it later.
        self->FEnterSerial = serial;
        // Where the pointer rests when a surface appears under it is no move.
        self->FPointerX = wl_fixed_to_int(x);
        self->FPointerY = wl_fixed_to_int(y);
        // A null cursor surface hides the pointer over the surface it just entered.
        if (self->FPointerHidden) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    }
    static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
        static_cast<WaylandDisplay*>(data)->FPointerWindow = nullptr;
    }
    static void Motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t fx, wl_fixed_t fy) {
        auto* self = static_cast<WaylandDisplay*>(data);
        const int x = wl_fixed_to_int(fx), y = wl_fixed_to_int(fy);
        // A move within the same whole pixel posts nothing. Because the position was set at enter,
        // a surface appearing under a still pointer does not count as movement.
        if (x == self->FPointerX && y == self->FPointerY) return;
        self->FPointerX = x;
        self->FPointerY = y;
        self->PostInput(self->FPointerWindow, {WM_MOUSEMOVE, 0, MakePointLParam(x, y)});
    }
    static void Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                       std::uint32_t state) {
        auto* self = static_cast<WaylandDisplay*>(data);
        // ButtonMessage may give nothing for a button it does not map. The message carries the
        // last known pointer position.
        if (const auto message = ButtonMessage(button, state == WL_POINTER_BUTTON_STATE_PRESSED,
                                               self->FPointerX, self->FPointerY))
            self->PostInput(self->FPointerWindow, *message);
    }
    static void Axis(void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
        auto* self = static_cast<WaylandDisplay*>(data);
        // Only vertical scrolling becomes a wheel message; horizontal scrolling is dropped.
        if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL)
            self->PostInput(self->FPointerWindow, WheelMessage(wl_fixed_to_double(value)));
    }
    // Frame, source, stop and discrete events are ignored; each pointer event is handled on its
    // own as it arrives.
    static void Frame(void*, wl_pointer*) {}
    static void AxisSource(void*, wl_pointer*, std::uint32_t) {}
    static void AxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void AxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static void AxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
};

std::unique_ptr<WaylandDisplay> WaylandDisplay::Open(EventLoop& loop, bool preferFullscreen) {
    // A null name means the library picks the socket from the environment. Without a compositor
    // there is no display.
    wl_display* connection = wl_display_connect(nullptr);
    if (!connection) return nullptr;
    auto display = std::unique_ptr<WaylandDisplay>(new WaylandDisplay(loop, connection));
    static constexpr wl_registry_listener listener{Handlers::Global, Handlers::GlobalRemove};
    display->FRegistry = wl_display_get_registry(connection);
    // display.get() stays valid as the callbacks' data, because the unique_ptr's object never
    // moves.
    wl_registry_add_listener(display->FRegistry, &listener, display.get());
    // The globals, then what their first events tell (seat devices, outputs).
    wl_display_roundtrip(connection);
    // Outputs bound before the output manager appeared in the first roundtrip get their xdg
    // outputs here.
    for (const auto& output : display->FOutputs)
        display->WatchOutput(*output);
    // The second roundtrip brings seat capabilities and the output and xdg-output events.
    // Keyboards are requested during that roundtrip, so their keymaps need the third.
    wl_display_roundtrip(connection);
    wl_display_roundtrip(connection);
    const bool shell = display->FLayerShell || display->FWmBase;
    // On any missing requirement the unique_ptr destroys the display, which disconnects. An empty
    // Monitors() means no output finished with a non-empty area.
    if (!display->FCompositor || !display->FShm || !display->FSeat || !shell ||
        display->Monitors().empty() || !display->FWake->Ok() || !display->FXkb)
        return nullptr;
    // The layer shell is used unless fullscreen is preferred and xdg_wm_base exists. With both
    // shells present and preferFullscreen false, the role is Layer; without a layer shell it is
    // always Fullscreen.
    display->FRole = display->FLayerShell && !(preferFullscreen && display->FWmBase)
                         ? Role::Layer
                         : Role::Fullscreen;
    // Output events during Open are no change for windows that do not exist yet.
    display->FMonitorsChanged = false;
    // current is set only on success. A failed Open's destructor sees current != this and leaves
    // it unchanged.
    current = display.get();
    loop.SetWakeSource(display.get());
    return display;
}

WaylandDisplay* WaylandDisplay::Current() {
    return current;
}

WaylandDisplay::WaylandDisplay(EventLoop& loop, wl_display* display)
    : FLoop(loop), FSignals(std::make_unique<TerminationSignals>()),
      FWake(std::make_unique<WakeEvent>()), FDisplay(display),
      FXkb(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

WaylandDisplay::~WaylandDisplay() {
    if (current == this) {
        current = nullptr;
        FLoop.SetWakeSource(nullptr);
    }
    // Windows still alive lose their surfaces before the connection goes.
    for (WaylandWindow* window : FMade)
        window->DropSurface();
    FMade.clear();
    FWindows.clear();
    for (const auto& output : FOutputs) {
        if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
        wl_output_destroy(output->output);
    }
    if (FKeyboard) wl_keyboard_destroy(FKeyboard);
    if (FPointer) wl_pointer_destroy(FPointer);
    if (FSeat) wl_seat_destroy(FSeat);
    if (FOutputManager) zxdg_output_manager_v1_destroy(FOutputManager);
    if (FIdleInhibitor) zwp_idle_inhibit_manager_v1_destroy(FIdleInhibitor);
    if (FLayerShell) zwlr_layer_shell_v1_destroy(FLayerShell);
    if (FWmBase) xdg_wm_base_destroy(FWmBase);
    if (FShm) wl_shm_destroy(FShm);
    if (FCompositor) wl_compositor_destroy(FCompositor);
    if (FRegistry) wl_registry_destroy(FRegistry);
    // xkbcommon's unref calls accept null, so a keymap that never arrived needs no check.
    xkb_state_unref(FKeyState);
    xkb_keymap_unref(FKeymap);
    xkb_context_unref(FXkb);
    wl_display_disconnect(FDisplay);
}

void WaylandDisplay::BindOutput(std::uint32_t name, std::uint32_t version) {
    auto output = std::make_unique<Output>();
    output->name = name;
    // Each Output sits behind its own unique_ptr, so its address, which the listener receives as
    // data, stays fixed as FOutputs grows.
    output->output = Bind<wl_output>(FRegistry, name, wl_output_interface, version, 2);
    static constexpr wl_output_listener listener{
        Handlers::OutputGeometry, Handlers::OutputMode, Handlers::OutputDone,
        Handlers::OutputScale,    Handlers::OutputName, Handlers::OutputDescription};
    wl_output_add_listener(output->output, &listener, output.get());
    // During the first roundtrip the manager may come after the outputs.
    if (FOutputManager) WatchOutput(*output);
    FOutputs.push_back(std::move(output));
}

void WaylandDisplay::WatchOutput(Output& output) {
    // Without a manager no logical area is ever sent, and Area falls back to the mode size. The
    // check on xdgOutput keeps an output from being watched twice.
    if (!FOutputManager || output.xdgOutput) return;
    static constexpr zxdg_output_v1_listener listener{
        Handlers::LogicalPosition, Handlers::LogicalSize, Handlers::XdgOutputDone,
        Handlers::XdgOutputName, Handlers::XdgOutputDescription};
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(FOutputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &listener, &output);
}

void WaylandDisplay::RemoveOutput(std::uint32_t name) {
    const auto it = std::find_if(FOutputs.begin(), FOutputs.end(),
                                 [&](const auto& o) { return o->name == name; });
    // Globals that were not outputs are not found and are ignored here.
    if (it == FOutputs.end()) return;
    for (WaylandWindow* window : FMade)
        if (window->Output() == (*it)->output) window->DropSurface();
    if ((*it)->xdgOutput) zxdg_output_v1_destroy((*it)->xdgOutput);
    wl_output_destroy((*it)->output);
    FOutputs.erase(it);
    FMonitorsChanged = true;
}

std::vector<TRect> WaylandDisplay::Monitors() const {
    std::vector<TRect> monitors;
    for (const auto& output : FOutputs)
        if (output->ready && !output->Area().IsEmpty()) monitors.push_back(output->Area());
    std::stable_sort(monitors.begin(), monitors.end(), [](const TRect& a, const TRect& b) {
        return a.Left != b.Left ? a.Left < b.Left : a.Top < b.Top;
    });
    return monitors;
}

TRect WaylandDisplay::AreaOf(const wl_output* output) const {
    for (const auto& o : FOutputs)
        if (o->output == output) return o->Area();
    return {};
}

std::optional<std::size_t> WaylandDisplay::MonitorOf(const wl_output* output) const {
    const TRect area = AreaOf(output);
    const std::vector<TRect> monitors = Monitors();
    const auto it = std::find(monitors.begin(), monitors.end(), area);
    // The index comes from matching areas, so two outputs with the same area both map to the
    // first. An unknown output has an empty area and gives nothing.
    if (area.IsEmpty() || it == monitors.end()) return std::nullopt;
    return std::size_t(it - monitors.begin());
}

std::unique_ptr<NativeWindow> WaylandDisplay::CreateFullScreen(const std::string& caption,
                                                               std::size_t monitor) {
    const std::vector<TRect> monitors = Monitors();
    auto covered = [&](const Output& o) {
        return std::any_of(FMade.begin(), FMade.end(), [&](WaylandWindow* w) {
            return w->Output() == o.output && w->Surface();
        });
    };
    // Outputs in the order of Monitors(); a monitor with a show window already
    // (one came to the left of those covered) gives way to one without.
    std::vector<Output*> ordered;
    // Each monitor area is paired with a distinct ready output, so two outputs showing the same
    // area still get a place each.
    for (const TRect& area : monitors)
        for (const auto& o : FOutputs)
            if (o->ready && o->Area() == area &&
                std::find(ordered.begin(), ordered.end(), o.get()) == ordered.end()) {
                ordered.push_back(o.get());
                break;
            }
    if (monitor >= ordered.size()) return nullptr;
    Output* target = ordered[monitor];
    // If the chosen output already has a window with a surface, the first uncovered one in order
    // is taken instead. If every output is covered, the original choice stands.
    if (covered(*target))
        for (Output* o : ordered)
            if (!covered(*o)) {
                target = o;
                break;
            }
    auto window = std::make_unique<WaylandWindow>(*this, target->output, caption);
    // A window the compositor never configured is destroyed on return, and the caller gets
    // nothing.
    if (!window->Configured()) return nullptr;
    return window;
}

void WaylandDisplay::Attach(NativeWindow* window) {
    // The window must be a WaylandWindow; the cast is not checked.
    FWindows.push_back(static_cast<WaylandWindow*>(window));
}

void WaylandDisplay::Detach(NativeWindow* window) {
    std::erase(FWindows, static_cast<WaylandWindow*>(window));
}

void WaylandDisplay::Register(WaylandWindow* window) {
    FMade.push_back(window);
}

void WaylandDisplay::Forget(WaylandWindow* window) {
    // Removing the window from focus as well means no later input event is posted to it.
    std::erase(FWindows, window);
    std::erase(FMade, window);
    if (FPointerWindow == window) FPointerWindow = nullptr;
    if (FKeyboardWindow == window) FKeyboardWindow = nullptr;
}

WaylandWindow* WaylandDisplay::WindowOf(const wl_surface* surface) const {
    for (WaylandWindow* window : FMade)
        if (surface && window->Surface() == surface) return window;
    return nullptr;
}

void WaylandDisplay::Post(WaylandWindow* window, const TMessage& message) {
    // Only attached windows receive messages, and a window without a handler drops them.
    if (std::find(FWindows.begin(), FWindows.end(), window) == FWindows.end()) return;
    if (window->OnMessage) FLoop.PostMessage(message, window->OnMessage);
}

void WaylandDisplay::PostInput(WaylandWindow* window, const TMessage& message) {
    if (window) Post(window, message);
}

void WaylandDisplay::SetPointerHidden(bool hidden) {
    // Hiding takes effect at once on the surface under the pointer. Unhiding only clears the flag,
    // so the cursor is not set back.
    FPointerHidden = hidden;
    if (hidden && FPointer && FPointerWindow)
        wl_pointer_set_cursor(FPointer, FEnterSerial, nullptr, 0, 0);
}

void WaylandDisplay::Flush() {
    // Sends requests buffered so far without waiting for any reply.
    wl_display_flush(FDisplay);
}

bool WaylandDisplay::Pump(int timeoutMs) {
    // A connection the compositor dropped has nothing more to read.
    if (wl_display_get_error(FDisplay) != 0) return false;
    // Events already queued are dispatched first.
    int dispatched = std::max(0, wl_display_dispatch_pending(FDisplay));
    // prepare_read fails while events are queued, so the queue is drained until it succeeds. After
    // it succeeds, every path must end in either read_events or cancel_read.
    while (wl_display_prepare_read(FDisplay) != 0) {
        const int more = wl_display_dispatch_pending(FDisplay);
        if (more < 0) return dispatched > 0;
        dispatched += more;
    }
    // Requests are flushed before sleeping, so the compositor sees what it would answer.
    wl_display_flush(FDisplay);
    const int fd = wl_display_get_fd(FDisplay);
    // The pump sleeps only when nothing was dispatched and a timeout was given, so Pump(0) only
    // polls. Any one of the watched descriptors ends the wait.
    if (dispatched == 0 && timeoutMs != 0) {
        // The app's own connections (the remote's bus) wake the loop too.
        std::vector<int> descriptors = FLoop.WatchedDescriptors();
        descriptors.insert(descriptors.end(), {fd, FWake->Descriptor(), FSignals->Descriptor()});
        WaitReadable(descriptors, timeoutMs);
    }
    if (Readable(fd))
        wl_display_read_events(FDisplay);
    else
        wl_display_cancel_read(FDisplay);
    // The events just read are dispatched, and the result is true if any event was handled in this
    // call.
    dispatched += std::max(0, wl_display_dispatch_pending(FDisplay));
    return dispatched > 0;
}

bool WaylandDisplay::TakeQuitRequest() {
    // The compositor gone (or the connection broken) ends the show as a
    // termination does.
    if (!FSignals->Take() && wl_display_get_error(FDisplay) == 0) return false;
    // The quit is reported as true even when no window is attached to receive WM_CLOSE.
    if (!FWindows.empty()) Post(FWindows.front(), {WM_CLOSE, 0, 0});
    return true;
}

void WaylandDisplay::TellMonitorsChanged() {
    if (!FMonitorsChanged) return;
    FMonitorsChanged = false;
    // One WM_DISPLAYCHANGE goes to each attached window per batch, however many outputs changed.
    for (WaylandWindow* window : FWindows)
        Post(window, {WM_DISPLAYCHANGE, 0, 0});
}

void WaylandDisplay::Wait(int timeoutMs) {
    // A pending quit or any dispatched event skips the sleep. The check short-circuits, so a quit
    // skips both pumps.
    const bool busy = TakeQuitRequest() || Pump(0);
    if (!busy) Pump(timeoutMs);
    // The wake flag is cleared after the pump, so a wake that arrived during the sleep does not
    // cut short the next Wait.
    FWake->Clear();
    TellMonitorsChanged();
    // Checking again catches a signal or connection error that arrived during the sleep.
    TakeQuitRequest();
}

void WaylandDisplay::Wake() {
    // Setting the wake event makes a Pump that is waiting in WaitReadable return early.
    FWake->Set();
}

} // namespace orvel
