#!/usr/bin/env bash
# Lays out the example saver in the folder given as the first argument (the
# second, when given, is the folder it will be installed in, which its settings
# name):
#   Example.002          settings: a picture folder, single pictures, a caption
#   photos/              photographs as JPEG, landscape and portrait
#   *.png                single PNG entries (a folder entry only takes JPEG, GIF, BMP)
#   photographs.md       the photographs' titles, authors and licences
#   pad.mp3 theme.mid chime.wav   the music list, played in order and looped
# The saver itself is linked in beside them as Example.scr by scripts/show.sh.
#
# The photographs come from Debian's plasma-workspace-wallpapers, installed by
# scripts/setup.sh (docs/photographs.md credits their authors). Without that
# package the example falls back to pictures drawn here with ImageMagick, in
# pictures/. The repository carries no pictures of its own either way.
# ORVEL_WALLPAPERS names another folder laid out like /usr/share/wallpapers.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 OUTPUT-FOLDER [INSTALLED-FOLDER]" >&2
  exit 2
fi
out=$1
installed=${2:-}
wallpapers=${ORVEL_WALLPAPERS:-/usr/share/wallpapers}
mkdir -p "$out"
command -v convert >/dev/null || { echo "make_example.sh: ImageMagick's convert is missing (scripts/setup.sh installs it)" >&2; exit 1; }

# Entries of the "Pictures" section, in the order the show presents them.
# A key ending in a separator is a folder; it is written in full because a
# relative entry would be taken against the current folder, not the saver's.
# Single files are found beside the saver. "**" stands for "=" in a key.
entries=()
folderEntry() { local folder; folder=${installed:-$(cd "$out" && pwd)}/$1/; entries+=("${folder//=/**}"); }

# photo FILE WALLPAPER [LEFT]
# Lays out the 2560x1600 photograph of one wallpaper as FILE, whose name
# becomes the caption: a JPEG as the package has it, a PNG converted. With
# LEFT, a portrait is cut from the landscape original at 10:16 with its left
# edge there (the package has no portrait photographs). A photograph in
# photos/ comes through the folder entry, listed where the first one is laid.
photo() {
  local file=$1 source="$wallpapers/$2/contents/images/2560x1600.jpg" left=${3:-}
  [ -s "$source" ] || return 0
  if [ ! -s "$out/$file" ]; then
    mkdir -p "$(dirname "$out/$file")"
    local crop=()
    [ -z "$left" ] || crop=(-crop "1000x1600+$left+0" +repage)
    # -quiet: one photograph carries metadata that ImageMagick warns about.
    case $file in
      *.jpg) if [ -z "$left" ]; then cp "$source" "$out/$file"
             else convert -quiet "$source" "${crop[@]}" -quality 92 "$out/$file"; fi ;;
      *) convert -quiet "$source" "${crop[@]}" -strip -define png:compression-level=3 "$out/$file" ;;
    esac
  fi
  case $file in
    photos/*) [ -n "$inFolder" ] || { inFolder=1; folderEntry photos; } ;;
    *) entries+=("$file") ;;
  esac
  credits+=("$file" "$2" "${left:+portrait cut}")
}
credits=()

inFolder=
if [ -d "$wallpapers" ]; then
  # The show opens on boats at dusk, then the folder, then two more PNGs.
  photo "Evening Glow.png" EveningGlow
  photo "photos/By the Water.jpg" BytheWater
  photo "photos/Cold Ripple.jpg" ColdRipple 780
  photo "photos/Darkest Hour.jpg" DarkestHour
  photo "photos/Summer 1am.jpg" summer_1am
  photo "photos/Colorful Cups.jpg" ColorfulCups
  photo "photos/Grey.jpg" Grey
  photo "photos/Kite.jpg" Kite
  photo "photos/One Stands Out.jpg" OneStandsOut
  photo "Path.png" Path 200
  photo "Fallen Leaf.png" FallenLeaf
fi

# The credits: the package's copyright statement, and each wallpaper's
# title, author and licence as its metadata gives them.
if [ ${#credits[@]} -gt 0 ]; then
  python3 - "$wallpapers" "${credits[@]}" > "$out/photographs.md" <<'PY'
import configparser, json, os, sys

wallpapers, rows = sys.argv[1], sys.argv[2:]
copyright = "/usr/share/doc/plasma-workspace-wallpapers/copyright"

def metadata(name):
    folder = os.path.join(wallpapers, name)
    try:
        with open(os.path.join(folder, "metadata.json"), encoding="utf-8") as f:
            plugin = json.load(f).get("KPlugin", {})
        authors = ", ".join(a.get("Name", "") for a in plugin.get("Authors", []))
        return plugin.get("Name", name), authors, plugin.get("License", "")
    except (OSError, ValueError):
        pass
    desktop = configparser.ConfigParser(interpolation=None, strict=False)
    desktop.read(os.path.join(folder, "metadata.desktop"), encoding="utf-8")
    entry = desktop["Desktop Entry"] if desktop.has_section("Desktop Entry") else {}
    return (entry.get("Name", name), entry.get("X-KDE-PluginInfo-Author", ""),
            entry.get("X-KDE-PluginInfo-License", ""))

print("# The photographs of the example saver\n")
print("From Debian's `plasma-workspace-wallpapers`, laid out by `examples/make_example.sh`.\n")
try:
    with open(copyright, encoding="utf-8") as f:
        block = f.read().split("\n\n")
    whole = next(b for b in block if b.startswith("Files: *"))
    print("Its copyright file says of all its files:\n")
    print("".join("    " + line + "\n" for line in whole.splitlines()))
except (OSError, StopIteration):
    print()
print("Each wallpaper's own metadata names its author and licence:\n")
print("| in the example | wallpaper | author | licence |")
print("|---|---|---|---|")
for i in range(0, len(rows), 3):
    file, name, note = rows[i:i + 3]
    title, author, licence = metadata(name)
    if note:
        title += f" ({note})"
    print(f"| {file} | {title} | {author} | {licence} |")
PY
fi

if [ ${#entries[@]} -eq 0 ]; then
  echo "make_example.sh: plasma-workspace-wallpapers is not installed, so the example shows drawn pictures (scripts/setup.sh installs it)" >&2
  mkdir -p "$out/pictures"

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
  folderEntry pictures
  entries+=(valley.png lighthouse.png night.jpg)
fi

# Music beside the saver: a MIDI tune, a WAV chime and an MP3 that lame encodes
# from a computed WAV (examples/music/make_music.py).
if [ ! -s "$out/pad.mp3" ]; then
  command -v lame >/dev/null || { echo "make_example.sh: lame is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  python3 "$(dirname "$0")/music/make_music.py" "$out"
  lame --quiet "$out/pad.wav" "$out/pad.mp3"
  rm -f "$out/pad.wav"
fi

# CRLF line ends, as the authoring tool writes them. The value 1 enables an
# entry. The show: six seconds a picture, photographs fitted to the screen
# (small ones enlarged), a caption at the foot of the screen, and
# transitions that suit photographs, any of which may run backwards. Those
# that squeeze a photograph out of shape or comb it into thin bands stay
# off: the stretches, the combs, the wedge grid and the dissolve. In
# "Transitions" the key 3 x N with the value 0 turns style N off.
off=(7 8 9 16 17 24 25 26 33 34 47 48 49 50 51 60 61 62 63 64 71 72 73 74 75
     86 87 88 89 90 91 92 93 94 95 96 97 98 99 117 127)
{
  cat <<EOF
[Set]
ScrName=Example Saver
Author=Orvel Saver
ImageInterval=6
EffectSpeed=2
RandomImage=0
StetchImage=1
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
FontSize=20
FontColor=16777215
FontBold=1
[Transitions]
EOF
  for style in "${off[@]}"; do echo "$((style * 3))=0"; done
  echo "[Pictures]"
  for entry in "${entries[@]}"; do echo "$entry=1"; done
  cat <<EOF
[Music]
pad.mp3=1
theme.mid=1
chime.wav=1
EOF
} | sed 's/$/\r/' > "$out/Example.002"
