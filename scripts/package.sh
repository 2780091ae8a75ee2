#!/usr/bin/env bash
# Builds the saver's Debian package in build-package/ (the saver, its decoder
# library, the example saver, the manual page, the screen-saver daemon's
# description, the copyright file and the changelog, installed under /usr) and
# prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's build flags, with every hardening feature: a stack protector,
# fortified libc calls, a global offset table made read-only at start, and
# this folder's path mapped out of the debugging information.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B build-package -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DORVEL_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" \
  >/dev/null
cmake --build build-package -j "$(nproc)" --target orvelsaver mpegdll example_saver package_docs \
  >/dev/null
# A package of an older version would be printed beside the new one.
rm -f build-package/orvelsaver_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls "$PWD"/build-package/orvelsaver_*.deb
