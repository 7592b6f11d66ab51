#!/bin/sh
# Regenerates the toolbar icons resources/icons/<name>.png from resources/icons/<name>.svg.
#
# Needs the Debian packages:
#   librsvg2-bin  (rsvg-convert: renders each SVG at 128 x 128)
#   imagemagick   (convert: forces 8-bit RGBA; identify: checks the result)
#
# Each PNG must be 128 x 128, colour type 6 (RGBA), bit depth 8: the program loads them by name
# and stretches them over square buttons. The script stops with an error if any check fails.
#
# Usage: scripts/make-icons.sh   (from any directory)
set -eu

IconDir=$(cd "$(dirname "$0")/../resources/icons" && pwd)
Names="eye_snake eye_human camera_on camera_off settings about_icon camera_front camera_back"
Size=128

Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT

for Name in $Names; do
  Svg="$IconDir/$Name.svg"
  Png="$IconDir/$Name.png"
  [ -f "$Svg" ] || { echo "missing $Svg" >&2; exit 1; }

  rsvg-convert -w "$Size" -h "$Size" -f png -o "$Work/$Name.png" "$Svg"
  # rsvg-convert may write a palette or grey PNG when few colours are used; PNG32 forces RGBA 8-bit.
  convert "$Work/$Name.png" -strip -define png:color-type=6 -depth 8 "PNG32:$Png"

  Got=$(identify -format '%w %h %[channels] %z' "$Png")
  case "$Got" in
    "$Size $Size srgba "8*|"$Size $Size rgba "8*) ;;
    *) echo "$Png: expected ${Size}x${Size} RGBA 8-bit, got '$Got'" >&2; exit 1 ;;
  esac
  # The PNG header itself must say colour type 6 and bit depth 8 (bytes 25 and 26 of the file).
  Header=$(od -An -tu1 -j24 -N2 "$Png" | tr -s ' ')
  [ "$Header" = " 8 6" ] || { echo "$Png: PNG header depth/colour type is '$Header'" >&2; exit 1; }
  echo "$Png: ${Size}x${Size} RGBA 8-bit"
done
