# Sourced by the scripts that make the README's pictures: where the photographs
# of plasma-workspace-wallpapers are, and a clear stop when they are missing.
wallpapers=${ORVEL_WALLPAPERS:-/usr/share/wallpapers}
photo() { echo "$wallpapers/$1/contents/images/2560x1600.jpg"; }

# need_photos NAME...: exits with a message naming the calling script unless
# every named photograph is there.
need_photos() {
  local name
  for name in "$@"; do
    [ -s "$(photo "$name")" ] || {
      echo "$(basename "$0"): plasma-workspace-wallpapers is missing (scripts/setup.sh installs it)" >&2
      exit 1
    }
  done
}
