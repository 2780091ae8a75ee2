#!/usr/bin/env bash
# Builds the saver's Debian package in build-package/ (the saver, its decoder
# library, the example saver, the manual page, the screen-saver daemon's
# description, the copyright file and the changelog, installed under /usr) and
# prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-package -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DORVEL_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-package -j "$(nproc)" --target orvelsaver mpegdll example_saver package_docs \
  >/dev/null
# A package of an older version would be printed beside the new one.
rm -f build-package/orvelsaver_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls "$PWD"/build-package/orvelsaver_*.deb
