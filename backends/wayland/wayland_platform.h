#pragma once
// The show's platform on a Wayland desktop: windows, input and monitors from
// WaylandDisplay, everything independent of video (caption text, pictures,
// music, the lent window's name) from the platform it stands in front of.

#include "platform/platform.h"

namespace orvel {

// The desktop as the show sees it on Wayland: the open display's outputs are
// its monitors and the pointer is hidden over its surfaces; the rest is the
// other platform's desktop.
class WaylandDesktop final : public Desktop {
  public:
    explicit WaylandDesktop(Desktop& inner) : FInner(inner) {}
    HWND GetForegroundWindow() override { return FInner.GetForegroundWindow(); }
    void SetForegroundWindow(HWND window) override { FInner.SetForegroundWindow(window); }
    void SetScreenSaverRunning(bool running) override { FInner.SetScreenSaverRunning(running); }
    HWND LentScreenSaverWindow() override { return FInner.LentScreenSaverWindow(); }
    std::vector<TRect> Screens() override;
    void ShowPointer(bool visible) override;

  private:
    Desktop& FInner;
};

class WaylandPlatform final : public Platform {
  public:
    // `preferFullscreen`: full-screen toplevels even where layer-shell is offered.
    WaylandPlatform(Platform& inner, bool preferFullscreen)
        : FInner(inner), FDesktop(inner.GetDesktop()), FPreferFullscreen(preferFullscreen) {}

    // Null when the compositor lacks what the show needs.
    std::unique_ptr<DisplayServer> OpenDisplay(EventLoop& loop) override;
    Desktop& GetDesktop() override { return FDesktop; }
    TextRenderer* Text() override { return FInner.Text(); }
    DecodeResult DecodeContainer(FileBytes file, std::string_view type) override {
        return FInner.DecodeContainer(file, type);
    }
    FileDecoder DecoderOf(std::string_view extension) const override {
        return FInner.DecoderOf(extension);
    }
    std::unique_ptr<TMediaPlayer> CreateMediaPlayer(EventLoop& loop) override {
        return FInner.CreateMediaPlayer(loop);
    }

  private:
    Platform& FInner;
    WaylandDesktop FDesktop;
    bool FPreferFullscreen;
};

} // namespace orvel
