#!/usr/bin/env bash
# Checks formatting, then builds the saver and runs every test: a normal build, an
# AddressSanitizer + UndefinedBehaviorSanitizer build, a ThreadSanitizer build of the
# threaded suites, and short runs of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Each stage says when it starts, so a slow one shows in the log.
stage() { echo "== $1 (at ${SECONDS} s)"; }

stage "formatting"
# Every C and C++ source follows the project's .clang-format; a stray edit fails here.
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

build() { # build DIR [cmake args...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

stage "normal build"
# Line tables are all a failing test's backtrace needs; full debug information
# would cost the build a third more.
lines_only="-O2 -g1 -DNDEBUG"
build build -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$lines_only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$lines_only"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

stage "sanitizer build (address, undefined)"
build build-asan -DORVEL_SANITIZE=ON -DORVEL_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" --timeout 600)

stage "picture corpus (address, undefined)"
# Broken and odd pictures made by packaged tools, each through the show's road
# in the decoding helper: each is shown or passed over within its deadline.
scripts/make_corpus.sh build-asan/corpus >/dev/null
if ! build-asan/orvel-picture-check build-asan/corpus 2>build-asan/corpus.log; then
  tail -n 40 build-asan/corpus.log
  exit 1
fi

stage "thread sanitizer build (threaded suites)"
# Suites whose code runs on more than one thread carry the CTest label "threads".
cmake -S . -B build-tsan -G Ninja -DORVEL_TSAN=ON -DORVEL_BENCH=OFF >/dev/null
tsan_targets=$(sed -n 's/^ *orvel_tsan_suite(\([a-z_]*\).*/\1/p' tests/*/CMakeLists.txt tests/CMakeLists.txt | sort -u)
if [ -n "$tsan_targets" ]; then
  cmake --build build-tsan -j "$jobs" --target $tsan_targets
  (cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" --timeout 600 -L threads)
fi

stage "fuzz targets (short runs)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORVEL_FUZZ=ON -DORVEL_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$lines_only" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$lines_only" >/dev/null
fuzz_targets=$(cd fuzz && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//')
[ -z "$fuzz_targets" ] || cmake --build build-fuzz -j "$jobs" --target $fuzz_targets
for target in build-fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "build-fuzz/corpus-$name"
  echo "-- $name"
  # Inputs up to 64 KB from the start (no slow growth from tiny ones), so that
  # the run reaches the sizes where memory and time used to blow up.
  "$target" -max_total_time=20 -max_len=65536 -len_control=0 -rss_limit_mb=2048 -timeout=10 \
    "build-fuzz/corpus-$name" \
    $( [ -d "$corpus" ] && echo "$corpus" ) 2>&1 | tail -n 3
done
echo "all test stages passed in ${SECONDS} s"
