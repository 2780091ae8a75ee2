#!/usr/bin/env bash
# Lays out a folder of broken and odd picture files, made from packaged tools,
# for the corpus stage of the test command: pictures cut short at many
# offsets, bytes flipped, PNG chunks removed, added, damaged and reordered,
# JPEGs with restart markers, AVIF and HEIF variants, EXIF orientations and
# dates edited, and the picture fuzz target's seeds. The same files come out
# of every run (fixed seeds).
#   scripts/make_corpus.sh FOLDER
set -euo pipefail
out=${1:?usage: make_corpus.sh FOLDER}
here=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$out"
mkdir -p "$out/base"
cd "$out"

# Whole pictures of each kind, from one drawn source.
convert -size 160x120 plasma:fractal -seed 7 base/source.png 2>/dev/null ||
  convert -size 160x120 gradient:red-blue -swirl 90 base/source.png
convert base/source.png -quality 90 base/photo.jpg
convert base/source.png -interlace Plane -quality 80 base/progressive.jpg
cjpeg -restart 1 -quality 85 -outfile base/restart.jpg base/source.png 2>/dev/null ||
  convert base/source.png ppm:- | cjpeg -restart 1 -quality 85 -outfile base/restart.jpg
convert base/source.png base/plain.png
convert base/source.png -alpha set -channel A -evaluate set 60% +channel png32:base/clear.png
convert base/source.png -colors 16 png8:base/palette.png
convert base/source.png -interlace PNG base/interlaced.png
convert base/source.png -colors 64 base/picture.gif
convert base/source.png -interlace GIF -colors 32 base/interlaced.gif
convert base/source.png bmp3:base/plain.bmp
convert base/source.png -colors 16 -compress RLE bmp3:base/rle.bmp
convert base/source.png -type Palette -colors 200 -compress RLE bmp3:base/rle8.bmp
convert base/source.png -define bmp:subtype=RGB565 base/rgb565.bmp
convert base/source.png bmp2:base/os2.bmp
convert base/source.png -compress LZW base/lzw.tif
convert base/source.png -depth 16 base/deep.tif
convert base/source.png -colorspace CMYK base/cmyk.tif
convert base/source.png base/source.png -adjoin base/pages.tif 2>/dev/null ||
  convert base/source.png base/pages.tif
convert base/source.png base/picture.webp
convert base/source.png base/picture.tga
avifenc -l -s 10 base/source.png base/lossless.avif >/dev/null 2>&1
avifenc -s 10 --irot 1 --imir 0 base/source.png base/turned.avif >/dev/null
avifenc -s 10 --crop 8,8,100,80 base/source.png base/cropped.avif >/dev/null 2>&1 || true
heif-enc -q 60 base/source.png -o base/picture.heic >/dev/null 2>&1 || true

# EXIF orientations and dates, edited by another tool.
for o in 2 3 5 6 8; do
  cp base/photo.jpg "base/orient$o.jpg"
  exiftool -q -overwrite_original -n "-Orientation=$o" "base/orient$o.jpg" 2>/dev/null
done
cp base/photo.jpg base/dated.jpg
exiftool -q -overwrite_original "-DateTimeOriginal=2019:02:30 25:61:61" base/dated.jpg 2>/dev/null || true
cp base/plain.png base/dated.png
exiftool -q -overwrite_original "-DateTimeOriginal=2021:07:04 12:00:00" base/dated.png 2>/dev/null || true

# The fuzz target's seeds: the file behind their seven switch bytes.
for seed in "$here"/fuzz/corpus/picture/*; do
  name=$(basename "$seed")
  case $name in
    jpeg*) ext=jpg ;; gif*) ext=gif ;; bmp*) ext=bmp ;; png*) ext=png ;; ico*) ext=ico ;;
    tiff*) ext=tif ;; webp*) ext=webp ;; heic*) ext=heic ;; avif*) ext=avif ;; *) continue ;;
  esac
  tail -c +8 "$seed" > "seed-$name.$ext"
done

# Damage made from the whole pictures, with fixed seeds.
python3 - <<'EOF'
import os, random, struct, zlib
random.seed(2024)
base = sorted(f for f in os.listdir('base'))
for name in base:
    data = open(os.path.join('base', name), 'rb').read()
    stem, ext = os.path.splitext(name)
    # Cut short at offsets across the file, denser near the start where headers are.
    cuts = sorted({n for n in (8, 16, 33, 64, 100, 200, len(data) // 4, len(data) // 2,
                               len(data) * 3 // 4, len(data) - 1) if 0 < n < len(data)})
    for n in cuts:
        open(f'cut{n}-{stem}{ext}', 'wb').write(data[:n])
    # Bytes flipped at random places.
    for k in range(4):
        b = bytearray(data)
        for _ in range(1 + k * 3):
            i = random.randrange(len(b))
            b[i] ^= 1 << random.randrange(8)
        open(f'flip{k}-{stem}{ext}', 'wb').write(bytes(b))

def chunks(png):
    at, out = 8, []
    while at + 8 <= len(png):
        length, kind = struct.unpack('>I4s', png[at:at + 8])
        out.append((kind, png[at + 8:at + 8 + length]))
        at += 12 + length
    return out

def chunk(kind, body, bad_crc=False):
    crc = zlib.crc32(kind + body) ^ (1 if bad_crc else 0)
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', crc)

def write_png(name, parts):
    open(name, 'wb').write(b'\x89PNG\r\n\x1a\n' + b''.join(parts))

for source in ('palette', 'plain', 'clear'):
    cs = chunks(open(f'base/{source}.png', 'rb').read())
    def without(kind):
        return [chunk(k, b) for k, b in cs if k != kind]
    write_png(f'nopalette-{source}.png', without(b'PLTE'))
    write_png(f'noidat-{source}.png', without(b'IDAT'))
    write_png(f'noiend-{source}.png', without(b'IEND'))
    body = [chunk(k, b) for k, b in cs]
    write_png(f'unknown-{source}.png', body[:1] + [chunk(b'vLTE', bytes(48))] + body[1:])
    write_png(f'badcrc-{source}.png', [chunk(k, b, k == b'IDAT') for k, b in cs])
    write_png(f'reordered-{source}.png', body[:1] + body[-1:] + body[1:-1])
    write_png(f'late-trns-{source}.png', body[:-1] + [chunk(b'tRNS', bytes(16), True)])
# The file that once froze the show: a 15x14 palette picture with no PLTE and
# no IDAT, an unknown chunk, and a tRNS with a bad CRC, out of place.
write_png('frozen.png', [chunk(b'IHDR', struct.pack('>IIBBBBB', 15, 14, 8, 3, 0, 0, 0)),
                         chunk(b'vLTE', bytes([7] * 48)), chunk(b'tRNS', bytes(16), True)])
# A JPEG cut in its scan and the rest zeros, as a failed copy leaves it.
jpeg = open('base/photo.jpg', 'rb').read()
open('zeroed-photo.jpg', 'wb').write(jpeg[:len(jpeg) // 2] + bytes(len(jpeg) - len(jpeg) // 2))
EOF
mv base/* .
rmdir base
echo "$(ls | wc -l) files in $out"
