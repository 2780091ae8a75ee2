#!/usr/bin/env bash
# Installs every Debian 12 package the saver needs to build, run and test.
# Run as root (or through sudo). Safe to run again: apt-get skips what is there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build clang clang-format libclang-rt-14-dev pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # picture decoding
  libjpeg62-turbo-dev libgif-dev libsdl2-image-dev libexif-dev libheif-dev libavif-dev
  # the decoding helper's system-call allow-list
  libseccomp-dev
  # windows, input, sound, caption text
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev libx11-dev libxrandr-dev libxinerama-dev libjpeg-turbo-progs libavif-bin
  fonts-dejavu-core fonts-liberation
  # captions in Chinese and Japanese script: the face the others fall back to
  fonts-wqy-zenhei
  # MIDI through a General MIDI sound font, loaded once by our own synthesizer
  fluid-soundfont-gm libfluidsynth-dev
  # MP3 decoding inside our decoder library; mpg123 and lame are test peers
  libmpg123-dev mpg123 lame
  # the example saver's music generator, and its photographs
  python3 plasma-workspace-wallpapers
  # the reference decoder of pictures cut short, in the picture tests
  python3-pil
  # the picture corpus's HEIF pictures and EXIF tags, written by other tools
  libheif-examples libimage-exiftool-perl
  # PNG and TIFF pictures, read by decoders of our own
  libpng-dev libtiff-dev
  # pictures' metadata (date, GPS position, description) for the caption
  libexiv2-dev
  # the caption's table of towns: GeoNames data taken from libgeonames0 at
  # build time with gresource (the data only; the library is not linked)
  libgeonames0 libglib2.0-bin
  # settings dialog
  libfltk1.3-dev
  # JSON output of the tools
  nlohmann-json3-dev
  # window tests under a headless X server
  xvfb xdotool x11-utils imagemagick
  # window tests on several monitors and a screen that changes size
  tigervnc-standalone-server x11-xserver-utils
  # the screen-saver daemon and its settings panel that start the saver
  xscreensaver
  # MATE's screen saver, which starts the saver as a theme, on a session bus of its own
  mate-screensaver dbus-daemon
  # idle mode: the X server's idle time, the Wayland idle protocols, D-Bus
  # (sd-bus); sway, KWin and mutter are the compositors its tests run
  # headless, wtype a virtual keyboard that touches sway
  libxss-dev libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols libsystemd-dev
  sway kwin-wayland mutter dbus wtype
  # the show native on Wayland: key maps; its tests' screenshots under sway
  libxkbcommon-dev grim
  # stand-ins for GNOME's session manager and screen shield in the idle tests
  python3-dbus python3-gi
  # the show's remote, steered in its tests by a media-player controller and
  # the bus's own clients (dbus-send, dbus-monitor, gdbus)
  playerctl libglib2.0-bin
  # checks the Debian package as Debian would
  lintian
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
