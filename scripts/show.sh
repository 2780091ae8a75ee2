#!/usr/bin/env bash
# Builds the saver and its decoder library (nothing else) and starts the show
# on the bundled example saver.
# Extra arguments go to the saver in place of /s (for example /c for the settings).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target orvelsaver mpegdll
example=build/example
mkdir -p "$example"
if [ -x examples/make_example.sh ]; then
  bash examples/make_example.sh "$example"
fi
ln -sf "$PWD/build/orvelsaver" "$example/Example.scr"
if [ $# -eq 0 ]; then set -- /s; fi
exec "$example/Example.scr" "$@"
