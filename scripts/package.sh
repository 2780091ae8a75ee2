#!/usr/bin/env bash
# Builds the saver's Debian package in build-package/ (the saver, its decoder
# library, the example saver, the manual page and the screen-saver daemon's
# description, installed under /usr) and prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-package -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DORVEL_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-package -j "$(nproc)" --target orvelsaver mpegdll example_saver >/dev/null
(cd build-package && cpack -G DEB >/dev/null)
ls "$PWD"/build-package/orvelsaver_*.deb
