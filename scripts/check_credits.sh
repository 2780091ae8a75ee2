#!/usr/bin/env bash
# Checks that the Debian package given as the only argument names, in its
# copyright file, every photograph its example saver ships (photographs.md
# beside them lists them) in a stanza of its own, rather than leaving it to the
# catch-all stanza for Orvel Saver's own work. A photograph added to
# examples/make_example.sh without a stanza in packaging/copyright would
# otherwise ship as though it were ours.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$1" "$root"
example=usr/share/orvelsaver/example
credits=$root/$example/photographs.md
# Built without the wallpapers, the example shows pictures drawn at build time.
[ -f "$credits" ] || { echo "check_credits.sh: the example has no photographs"; exit 0; }

# The Files patterns of every stanza but the catch-all, one a line.
mapfile -t patterns < <(awk '
  /^Files:/ { files = 1; sub(/^Files:/, "") }
  /^[^ \t]/ && !/^Files:/ { files = 0 }
  files { for (i = 1; i <= NF; i++) if ($i != "*") print $i }
' "$root/usr/share/doc/orvelsaver/copyright")

# The first column of the credits table, past its heading and rule.
mapfile -t photographs < <(awk -F'|' '/^\| / && !/^\| in the example / {
  gsub(/^ +| +$/, "", $2); print $2 }' "$credits")
[ ${#photographs[@]} -gt 0 ] || { echo "check_credits.sh: $credits lists no photographs" >&2; exit 1; }

missing=0
for photograph in "${photographs[@]}"; do
  named=
  for pattern in "${patterns[@]}"; do
    # A copyright pattern's * and ? match as a shell pattern's do, / included.
    # shellcheck disable=SC2053
    [[ $example/$photograph == $pattern ]] && { named=1; break; }
  done
  if [ -z "$named" ]; then
    echo "check_credits.sh: packaging/copyright has no stanza for $example/$photograph" >&2
    missing=1
  fi
done
[ $missing -eq 0 ] && echo "check_credits.sh: the copyright file names all ${#photographs[@]} photographs"
exit $missing
