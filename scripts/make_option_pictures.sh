#!/usr/bin/env bash
# Makes the pictures of the README's options section from photographs of
# plasma-workspace-wallpapers (scripts/setup.sh installs it), each composed by
# orvel-render compose at 960x540 as the show would bring it:
#   docs/fill-mode-blur.png   FillMode=2: a portrait on a blurred, darkened copy
#                             of itself (Path, cut to a portrait)
#   docs/caption-outline.png  CaptionOutline=1: a white caption over a bright,
#                             misty sky (Cold Ripple, FillMode=1: cropped to fill)
#   docs/caption-place.png    CaptionTokens=1: the photo's own description, the
#                             town nearest its GPS position and the date taken
#                             (By the Water, tagged here with exiftool)
#   docs/pair.jpg             PairPortraits=1: two portraits side by side on a
#                             16:9 screen, each with its caption (Path and Cold
#                             Ripple, cut to portraits)
# scripts/make_docs_pictures.sh runs it too.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/wallpapers.sh
need_photos Path ColdRipple BytheWater

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j 2 --target orvel-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The portrait is cut from the landscape original at 10:16, as the example saver's is.
convert -quiet "$(photo Path)" -crop 1000x1600+200+0 +repage -quality 92 "$work/path.jpg"
convert -quiet "$(photo ColdRipple)" -crop 1000x1600+780+0 +repage -quality 92 "$work/ripple.jpg"
build/orvel-render compose --picture "$work/path.jpg" --size 960x540 --fill 2 --enlarge \
  --out "$work/fill.png"
build/orvel-render compose --picture "$(photo ColdRipple)" --size 960x540 --fill 1 --enlarge \
  --caption "Cold Ripple, a misty morning" --position 4 --font-size 26 --outline \
  --out "$work/caption.png"
# The tags a camera with GPS and a photo manager would have written: taken on
# the Tagus shore in Lisbon, 14 June 2019, described by its owner.
cp "$(photo BytheWater)" "$work/water.jpg"
exiftool -q -overwrite_original -DateTimeOriginal="2019:06:14 19:42:00" \
  -GPSLatitude=38.7075 -GPSLatitudeRef=N -GPSLongitude=9.1364 -GPSLongitudeRef=W \
  -ImageDescription="Evening by the river" "$work/water.jpg"
LC_TIME=C.UTF-8 build/orvel-render compose --picture "$work/water.jpg" --size 960x540 --fill 1 \
  --enlarge --caption "%description% · %place% · %date% · %ago%" --tokens --today 2026-12-14 \
  --position 4 --font-size 22 --outline --out "$work/place.png"
build/orvel-render compose --picture "$work/path.jpg" --picture "$work/ripple.jpg" \
  --size 960x540 --enlarge --caption "Path" --caption "Cold Ripple" --position 3 \
  --font-size 16 --outline --out "$work/pair.png"
convert "$work/pair.png" -strip -quality 85 docs/pair.jpg
# Small files: a palette of 256 colours is plenty at this size.
for pair in fill:fill-mode-blur caption:caption-outline place:caption-place; do
  convert "$work/${pair%%:*}.png" -strip -colors 256 -define png:compression-level=9 \
    "docs/${pair#*:}.png"
done
ls -l docs/fill-mode-blur.png docs/caption-outline.png docs/caption-place.png docs/pair.jpg
