#!/usr/bin/env bash
# Lays out the example saver in the folder given as the only argument:
#   Example.002          settings: a picture folder, single pictures, a caption
#   pictures/            landscape and portrait pictures as JPEG, GIF and BMP
#   *.png                single PNG entries (a folder entry only takes JPEG, GIF, BMP)
#   pad.mp3 theme.mid chime.wav   the music list, played in order and looped
# The saver itself is linked in beside them as Example.scr by scripts/show.sh.
# Pictures are drawn here with ImageMagick so the repository carries no binaries.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTPUT-FOLDER" >&2
  exit 2
fi
out=$1
mkdir -p "$out/pictures"
command -v convert >/dev/null || { echo "make_example.sh: ImageMagick's convert is missing (scripts/setup.sh installs it)" >&2; exit 1; }

# picture FILE WIDTH HEIGHT TOP-COLOUR BOTTOM-COLOUR SUN-COLOUR LABEL
# A sky-like gradient, a disc and a label naming the picture and its size, so a
# viewer can tell which file and which fitting is on screen.
picture() {
  local file=$1 w=$2 h=$3 top=$4 bottom=$5 sun=$6 label=$7
  local r=$(( (w < h ? w : h) / 8 ))
  local cx=$(( w * 3 / 4 )) cy=$(( h / 4 ))
  local pt=$(( (w < h ? w : h) / 12 ))
  [ -s "$out/$file" ] && return 0
  # A BMP is written as a classic 24-bit one, the kind every reader takes,
  # rather than ImageMagick's default with an alpha channel.
  local target=("$out/$file")
  case $file in *.bmp) target=(-type TrueColor "BMP3:$out/$file") ;; esac
  convert -size "${w}x${h}" "gradient:${top}-${bottom}" \
    -fill "$sun" -draw "circle $cx,$cy $((cx + r)),$cy" \
    -fill '#00000060' -draw "rectangle 0,$((h * 4 / 5)) $w,$h" \
    -fill white -font DejaVu-Sans -pointsize "$pt" -gravity south \
    -annotate +0+$((h / 20)) "$label ${w}x${h}" \
    "${target[@]}"
}

# In the folder entry: JPEG, GIF and BMP, landscape and portrait, large and small.
picture pictures/harbour.jpg 1600 1000 '#0b3d6e' '#86c5e8' '#ffd166' Harbour
picture pictures/tower.jpg    600  900 '#2b2d42' '#8d99ae' '#ef233c' Tower
picture pictures/meadow.gif   800  500 '#5fa8d3' '#a7c957' '#f9c74f' Meadow
picture pictures/birch.gif    320  480 '#e9edc9' '#588157' '#bc4749' Birch
picture pictures/dunes.bmp   1024  576 '#f4a261' '#e76f51' '#fefae0' Dunes
# Single entries: PNG (not taken from folders) and one more JPEG.
picture lighthouse.png        480  720 '#003049' '#669bbc' '#fcbf49' Lighthouse
picture valley.png           1280  720 '#264653' '#2a9d8f' '#e9c46a' Valley
picture night.jpg             640  400 '#03071e' '#370617' '#faa307' Night

# Music beside the saver: a MIDI tune, a WAV chime and an MP3 that lame encodes
# from a computed WAV (examples/music/make_music.py).
if [ ! -s "$out/pad.mp3" ]; then
  command -v lame >/dev/null || { echo "make_example.sh: lame is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  python3 "$(dirname "$0")/music/make_music.py" "$out"
  lame --quiet "$out/pad.wav" "$out/pad.mp3"
  rm -f "$out/pad.wav"
fi

# CRLF line ends, as the authoring tool writes them. A "Pictures" key ending in a
# separator is a folder; it is written in full because a relative entry would be
# taken against the current folder, not the saver's. Single files are found
# beside the saver. The value 1 enables an entry.
folder=$(cd "$out" && pwd)/pictures/
folder=${folder//=/**}   # "**" stands for "=" in a key
sed 's/$/\r/' > "$out/Example.002" <<EOF
[Set]
ScrName=Example Saver
Author=Orvel Saver
ImageInterval=3
EffectSpeed=2
RandomImage=0
StetchImage=0
BackgroundColor=0
PlayMusic=1
RandomMusic=0
LoopMusic=1
MouseMove=1
MousePress=1
KeyboardPress=1
ShowCursor=0
AllowReverseTransition=1
[Caption]
Position=3
IncludeFilename=1
IncludeAdditionalText=0
FontName=DejaVu Sans
FontSize=14
FontColor=16777215
FontBold=1
[Pictures]
$folder=1
valley.png=1
lighthouse.png=1
night.jpg=1
[Music]
pad.mp3=1
theme.mid=1
chime.wav=1
EOF
