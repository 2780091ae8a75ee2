/*
 * Writes two X11 properties onto the X window of a shown FLTK window. The first is Motif hints
 * that allow only move and close, with border, title and menu. The second is the EWMH window type
 * set to dialog. It then flushes, so the window manager sees both at once. Nothing happens if the
 * window is not shown or no display is open.
 */
#include "widgets/window_frame.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace orvel {
namespace {

// The Motif window-manager hints that most window managers honour.
constexpr unsigned long kHintFunctions = 1UL << 0;
constexpr unsigned long kHintDecorations = 1UL << 1;
constexpr unsigned long kFunctionMove = 1UL << 2;
constexpr unsigned long kFunctionClose = 1UL << 5;
constexpr unsigned long kDecorBorder = 1UL << 1;
constexpr unsigned long kDecorTitle = 1UL << 3;
constexpr unsigned long kDecorMenu = 1UL << 4;

} // namespace

void ShowDialogFrame(Fl_Window* window) {
    if (!window->shown() || !fl_display) return;
    Window xid = fl_xid(window);
    // Five longs: flags, functions, decorations, input mode and status. The flags word says the
    // next two fields count. Xlib takes format-32 data as longs.
    long hints[5] = {static_cast<long>(kHintFunctions | kHintDecorations),
                     static_cast<long>(kFunctionMove | kFunctionClose),
                     static_cast<long>(kDecorBorder | kDecorTitle | kDecorMenu), 0, 0};
    Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(fl_display, xid, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    XFlush(fl_display);
}

} // namespace orvel
