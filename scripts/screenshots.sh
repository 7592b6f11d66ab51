#!/usr/bin/env bash
# Takes the README's and the metainfo's pictures from the real window with the test camera, under
# a private X server with openbox (as the end-to-end tests run it), and saves the client area:
#   docs/screenshots/snake-view.png           the camera started with its icon: the snake view
#   docs/screenshots/toolbar-human-view.png   a click on the picture brings the toolbar up, a
#                                             click on the eye switches to the plain picture
# The window starts at 640 x 480 with the camera icon centred near (320, 192); the toolbar's eye
# icon sits at 40 % of the width and 60 % of the height, near (256, 288).
# A picture is saved only if it shows what it should (the snake view mostly dark with moving
# outlines, the plain view brighter and different); otherwise the script fails and leaves the
# files as they were. Every screenshot it takes stays in build/screenshots/ to look at.
#
# Needs the run and test packages of scripts/packages.txt (xvfb, openbox, xdotool, x11-utils,
# imagemagick).
#
# Usage: scripts/screenshots.sh [PATH-TO-ZELVANE]   (builds build/app/zelvane when not given)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
    Program=$1
else
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build" --target zelvane
    Program="$root/build/app/zelvane"
fi
Program=$(cd "$(dirname "$Program")" && pwd)/$(basename "$Program")
export ZELVANE_E2E_SHOTS="$root/build/screenshots"
source "$root/tests/e2e/x11-session.sh"
Target="$root/docs/screenshots"

# ClickAt X Y: a click at (X, Y) of the client area.
ClickAt() {
    xdotool mousemove --sync $(( ClientX + $1 )) $(( ClientY + $2 )) click 1
}

# ClientShot NAME: a screenshot cut to the client area, as NAME.png beside the others.
ClientShot() {
    Shot "$1-screen"
    convert "$E2eShots/$1-screen.png" -crop "${ClientWidth}x${ClientHeight}+${ClientX}+${ClientY}" +repage \
        "$E2eShots/$1.png"
}

# Mean NAME: the mean brightness of NAME.png in percent; Colours NAME: its number of colours.
Mean() {
    convert "$E2eShots/$1.png" -colorspace Gray -format '%[fx:int(100 * mean)]' info:
}
Colours() {
    convert "$E2eShots/$1.png" -format %k info:
}

StartX 1280x1024
StartApp "$Program"
WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
# Presses in the first half second after start are not taken.
sleep 1
ReadGeometry
ClientShot start

# The camera icon starts the test camera; the moving object shows after a few frames.
ClickAt 320 192
sleep 2
xdotool mousemove $(( ClientX + 600 )) $(( ClientY + 460 ))
sleep 1
ClientShot snake-view
SnakeMean=$(Mean snake-view)
SnakeColours=$(Colours snake-view)
Note "snake view: mean brightness ${SnakeMean} %, ${SnakeColours} colours"
[ "$SnakeMean" -lt 30 ] && [ "$SnakeColours" -gt 16 ] ||
    Fail "no snake view after a click on the camera icon (brightness ${SnakeMean} %, ${SnakeColours} colours); see $E2eShots/snake-view.png"

# A click on the picture brings the toolbar up; the eye switches to the plain picture, under the
# toolbar that is still showing.
ClickAt 320 440
sleep 0.7
ClickAt 256 288
sleep 0.7
ClientShot toolbar-human-view
HumanMean=$(Mean toolbar-human-view)
HumanColours=$(Colours toolbar-human-view)
Note "toolbar over the plain view: mean brightness ${HumanMean} %, ${HumanColours} colours"
[ "$HumanMean" -gt $(( SnakeMean + 10 )) ] && [ "$HumanColours" -gt 256 ] ||
    Fail "no plain view after a click on the picture and on the eye (brightness ${HumanMean} %, ${HumanColours} colours); see $E2eShots/toolbar-human-view.png"

mkdir -p "$Target"
cp "$E2eShots/snake-view.png" "$E2eShots/toolbar-human-view.png" "$Target/"
PressKey Escape
echo "saved $Target/snake-view.png and $Target/toolbar-human-view.png"
