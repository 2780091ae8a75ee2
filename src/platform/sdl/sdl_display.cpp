#include "platform/sdl/sdl_display.h"

#include <X11/Xlib.h>

#include "platform/sdl/input_translation.h"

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

}  // namespace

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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  const Uint32 wake = SDL_RegisterEvents(1);
  if (wake == Uint32(-1)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  if (!previousErrorHandler) previousErrorHandler = XSetErrorHandler(ForgiveVanishedWindows);
  auto display = std::unique_ptr<SdlDisplay>(new SdlDisplay(loop, wake));
  loop.SetWakeSource(display.get());
  return display;
}

SdlDisplay::SdlDisplay(EventLoop& loop, std::uint32_t wakeEvent)
    : FLoop(loop), FWakeEvent(wakeEvent) {
  SDL_GetGlobalMouseState(&FPointerX, &FPointerY);
}

SdlDisplay::~SdlDisplay() {
  FLoop.SetWakeSource(nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlDisplay::Attach(NativeWindow* window) { FWindows.push_back(window); }

void SdlDisplay::Detach(NativeWindow* window) { std::erase(FWindows, window); }

NativeWindow* SdlDisplay::WindowFor(std::uint32_t sdlId) const {
  for (NativeWindow* w : FWindows)
    if (w->SdlId() == sdlId) return w;
  return nullptr;
}

void SdlDisplay::Wait(int timeoutMs) {
  SDL_Event event;
  const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
  if (!got) return;
  Route(event);
  while (SDL_PollEvent(&event)) Route(event);
}

void SdlDisplay::Wake() {
  SDL_Event event{};
  event.type = FWakeEvent;
  SDL_PushEvent(&event);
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
  if (event.type == FWakeEvent) return;
  if (event.type == SDL_MOUSEMOTION && !IsMove(event)) return;
  const std::optional<TMessage> message = TranslateEvent(event);
  if (!message) return;
  NativeWindow* window =
      event.type == SDL_QUIT ? (FWindows.empty() ? nullptr : FWindows.front())
                             : WindowFor(WindowIdOf(event));
  if (!window || !window->OnMessage) return;
  // Input in a window another program lent us belongs to that program.
  const bool input = message->Msg >= WM_KEYDOWN && message->Msg <= WM_MOUSEWHEEL;
  if (input && !window->OwnsInput()) return;
  FLoop.PostMessage(*message, window->OnMessage);
}

}  // namespace orvel
