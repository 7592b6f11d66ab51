#!/bin/sh
# Regenerates the PNG icons from their SVG sources:
#   resources/icons/<name>.png                     the toolbar icons, 128 x 128, embedded in the program
#   packaging/icons/<app-id>-<size>.png            the application icon at each hicolor size, installed
#                                                  from packaging/icons/<app-id>.svg
#
# Needs the Debian packages:
#   librsvg2-bin  (rsvg-convert: renders each SVG at the size wanted)
#   imagemagick   (convert: forces 8-bit RGBA; identify: checks the result)
#
# Each PNG must be square at its size, colour type 6 (RGBA), bit depth 8: the program loads the
# toolbar icons by name and stretches them over square buttons, and the icon theme expects each
# size folder to hold exactly that size. The script stops with an error if any check fails.
#
# Usage: scripts/make-icons.sh   (from any directory)
set -eu

Root=$(cd "$(dirname "$0")/.." && pwd)
IconDir="$Root/resources/icons"
Names="eye_snake eye_human camera_on camera_off settings about_icon camera_front camera_back"
AppIconDir="$Root/packaging/icons"
AppId=io.github.zelvane.Zelvane
AppSizes="16 24 32 48 64 128 256"

Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT

# Render SVG PNG SIZE: SVG drawn at SIZE x SIZE into PNG as 8-bit RGBA, then checked.
Render() {
  Svg=$1 Png=$2 Size=$3
  [ -f "$Svg" ] || { echo "missing $Svg" >&2; exit 1; }

  rsvg-convert -w "$Size" -h "$Size" -f png -o "$Work/icon.png" "$Svg"
  # rsvg-convert may write a palette or grey PNG when few colours are used; PNG32 forces RGBA 8-bit.
  convert "$Work/icon.png" -strip -define png:color-type=6 -depth 8 "PNG32:$Png"

  Got=$(identify -format '%w %h %[channels] %z' "$Png")
  case "$Got" in
    "$Size $Size srgba "8*|"$Size $Size rgba "8*) ;;
    *) echo "$Png: expected ${Size}x${Size} RGBA 8-bit, got '$Got'" >&2; exit 1 ;;
  esac
  # The PNG header itself must say colour type 6 and bit depth 8 (bytes 25 and 26 of the file).
  Header=$(od -An -tu1 -j24 -N2 "$Png" | tr -s ' ')
  [ "$Header" = " 8 6" ] || { echo "$Png: PNG header depth/colour type is '$Header'" >&2; exit 1; }
  echo "$Png: ${Size}x${Size} RGBA 8-bit"
}

for Name in $Names; do
  Render "$IconDir/$Name.svg" "$IconDir/$Name.png" 128
done
for Size in $AppSizes; do
  Render "$AppIconDir/$AppId.svg" "$AppIconDir/$AppId-$Size.png" "$Size"
done
