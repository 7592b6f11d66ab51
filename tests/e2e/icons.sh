#!/usr/bin/env bash
# The real program at start: the picture shows the camera icon alone, about 51 pixels wide with its
# centre near (320, 192) of the 640 x 480 client area; while the pointer holds it down it is drawn
# about 1.3 times as large about the same centre. Measured on screenshots.
#
# Usage: icons.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"

# Near: whether |A - B| <= TOLERANCE.
Near() {
    local D=$(( $1 - $2 ))
    [ "${D#-}" -le "$3" ]
}

# DrawnBox SHOT: the bounding box of everything in the client area that differs from the blank
# picture (taken at its corner), as BoxWidth, BoxHeight, BoxCentreX, BoxCentreY in client pixels.
DrawnBox() {
    local Shot="$E2eShots/$1.png" Box
    Box=$(convert "$Shot" -crop "${ClientWidth}x${ClientHeight}+${ClientX}+${ClientY}" +repage \
        -bordercolor "$(PixelAt "$Shot" $(( ClientX + 2 )) $(( ClientY + 2 )))" -border 1 -fuzz 4% -trim \
        -format '%w %h %X %Y' info:)
    local Left Top
    read -r BoxWidth BoxHeight Left Top <<<"$Box"
    Left=$(( ${Left#+} - 1 ))
    Top=$(( ${Top#+} - 1 ))
    BoxCentreX=$(( Left + BoxWidth / 2 ))
    BoxCentreY=$(( Top + BoxHeight / 2 ))
    Note "$1: drawn ${BoxWidth}x${BoxHeight} centred at ${BoxCentreX},${BoxCentreY}"
}

StartX 1280x1024
StartApp "$Program"
WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
# Presses in the first half second after start are not taken.
sleep 1
ReadGeometry

Shot icons-start
DrawnBox icons-start
Near "$BoxWidth" 51 2 && Near "$BoxHeight" 51 2 || Fail "the camera icon is ${BoxWidth}x${BoxHeight}, not about 51x51"
Near "$BoxCentreX" 320 2 && Near "$BoxCentreY" 192 2 || Fail "the camera icon is centred at ${BoxCentreX},${BoxCentreY}, not about 320,192"

xdotool mousemove --sync $(( ClientX + 320 )) $(( ClientY + 192 ))
xdotool mousedown 1
sleep 0.5
Shot icons-held
xdotool mouseup 1
DrawnBox icons-held
Near "$BoxWidth" 66 3 && Near "$BoxHeight" 66 3 || Fail "the held icon is ${BoxWidth}x${BoxHeight}, not about 66x66"
Near "$BoxCentreX" 320 2 && Near "$BoxCentreY" 192 2 || Fail "the held icon is centred at ${BoxCentreX},${BoxCentreY}, not about 320,192"

sleep 0.5
Shot icons-released
DrawnBox icons-released
Near "$BoxWidth" 51 2 || Fail "the released icon is ${BoxWidth} wide, not about 51"
echo "PASS: icons"
