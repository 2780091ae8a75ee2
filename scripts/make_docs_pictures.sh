#!/usr/bin/env bash
# Makes the two pictures at the top of the README, from the photographs of
# plasma-workspace-wallpapers (scripts/setup.sh installs it):
#   docs/show.jpg         a screenshot of the example saver's show, taken on a
#                         headless X server of 1280x720
#   docs/transitions.gif  a few transitions between two of the photographs,
#                         drawn by orvel-render sequence
#   docs/photographs.md   their authors and licences
# and, through scripts/make_option_pictures.sh, the pictures of the options
# section (docs/fill-mode-blur.png, docs/caption-outline.png, docs/pair.jpg).
# Run it again after a change to the example saver or to the transitions.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/wallpapers.sh
need_photos EveningGlow FallenLeaf

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j 2 --target orvelsaver orvel-render
example=build/example
mkdir -p "$example"
bash examples/make_example.sh "$example"
ln -sf "$PWD/build/orvelsaver" "$example/Example.scr"

work=$(mktemp -d)
pids=()
cleanup() {
  # The saver first, then its X server.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The screenshot: the show on a private X server, taken once a picture has
# arrived and stands still (two grabs half a second apart agree).
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 -u "$displayfd" display || { echo "make_docs_pictures.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
SDL_AUDIODRIVER=dummy "$example/Example.scr" /s &
pids+=($!)
previous= sum=
for _ in $(seq 60); do
  sleep 0.5
  import -window root "$work/grab.ppm" 2>/dev/null || continue
  # A frame still black, or still changing, is not the picture yet.
  mean=$(convert "$work/grab.ppm" -format '%[fx:int(mean*255)]' info:)
  sum=$(md5sum < "$work/grab.ppm")
  if [ "$mean" -gt 10 ] && [ "$sum" = "$previous" ]; then
    convert "$work/grab.ppm" -quality 85 docs/show.jpg
    break
  fi
  previous=$sum
done
[ "$sum" = "$previous" ] || { echo "make_docs_pictures.sh: the show never stood still" >&2; exit 1; }
unset DISPLAY

# The animation: two photographs at 480x300 and, back and forth between
# them, an iris, a fan of wedges, the iris closing, sparkles, a wedge and a
# rounded front closing, each frame as orvel-render steps it at the example's
# speed, the finished picture held for a moment. "-" marks a transition run
# backwards as the show runs one: the old picture leaves through the shape.
# Styles that change only part of the frame keep the file small; an even
# number of transitions loops seamlessly.
convert -quiet "$(photo EveningGlow)" -resize 480x300 -strip "$work/a.png"
convert -quiet "$(photo FallenLeaf)" -resize 480x300 -strip "$work/b.png"
frames=()
from=a to=b n=0
for style in 84 116 -84 124 110 -69; do
  direction=()
  [ "${style#-}" = "$style" ] || direction=(--reverse-show)
  build/orvel-render sequence --from "$work/$from.png" --to "$work/$to.png" \
    --style "${style#-}" "${direction[@]}" --step 6 --out "$work/s$n.png" >/dev/null
  steps=("$work"/s$n-*.png)
  frames+=(-delay 4 "${steps[@]:0:${#steps[@]}-1}" -delay 120 "${steps[-1]}")
  tmp=$from from=$to to=$tmp n=$((n + 1))
done
convert "${frames[@]}" -loop 0 -layers Optimize docs/transitions.gif

{
  cat <<'EOF'
# The photographs in the README's pictures

`show.jpg` is a screenshot of the example saver's show and `transitions.gif` a few
transitions between Evening Glow and Fallen Leaf, both made by
`scripts/make_docs_pictures.sh`. `fill-mode-blur.png` (Path, cut to a portrait),
`caption-outline.png` (Cold Ripple) and `pair.jpg` (Path and Cold Ripple, cut to
portraits) are composed by `scripts/make_option_pictures.sh`.
The photographs are not kept in this repository.

EOF
  sed 's/^# /## /' "$example/photographs.md"
} > docs/photographs.md
ls -l docs/show.jpg docs/transitions.gif docs/photographs.md
scripts/make_option_pictures.sh
