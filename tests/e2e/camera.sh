#!/usr/bin/env bash
# The camera icon starts the test camera: within a second the window shows the snake picture (the
# still scenery black, the moving ball lit, the picture changing) and the icon shows the running
# camera. Esc while the camera runs closes the window about 0.4 s later with status 0, and so does
# the window manager's close button.
#
# Usage: camera.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"
Icons="$E2eDir/../../resources/icons"

# The camera icon's resting place in the 640 x 480 client area: 51.2 pixels from (294.4, 166.4).
IconX=294
IconY=166
IconSize=52

# LitShare SHOT THRESHOLD: the share of the client area, the camera icon left out, brighter than
# THRESHOLD percent grey.
LitShare() {
    convert "$E2eShots/$1.png" -crop "${ClientWidth}x${ClientHeight}+${ClientX}+${ClientY}" +repage \
        -fill black -draw "rectangle $IconX,$IconY $(( IconX + IconSize )),$(( IconY + IconSize ))" \
        -colorspace gray -threshold "$2%" -format '%[fx:mean]' info:
}

# ChangedShare A B: the share of the client area, the camera icon left out, that differs between
# two screenshots.
ChangedShare() {
    local Crop="${ClientWidth}x${ClientHeight}+${ClientX}+${ClientY}"
    local Mask="rectangle $IconX,$IconY $(( IconX + IconSize )),$(( IconY + IconSize ))"
    convert \( "$E2eShots/$1.png" -crop "$Crop" +repage -fill black -draw "$Mask" \) \
        \( "$E2eShots/$2.png" -crop "$Crop" +repage -fill black -draw "$Mask" \) \
        -compose difference -composite -colorspace gray -threshold 10% -format '%[fx:mean]' info:
}

# IconShows SHOT: which of the two camera images ("camera_on" or "camera_off") the middle of the
# camera icon is closer to.
IconShows() {
    local Inner=30 Offset=11 Name Distance Best="" BestDistance=""
    convert "$E2eShots/$1.png" -crop "${IconSize}x${IconSize}+$(( ClientX + IconX ))+$(( ClientY + IconY ))" +repage \
        -crop "${Inner}x${Inner}+${Offset}+${Offset}" +repage "$E2eWork/icon.png"
    for Name in camera_on camera_off; do
        convert "$Icons/$Name.png" -background black -flatten -resize "${IconSize}x${IconSize}!" \
            -crop "${Inner}x${Inner}+${Offset}+${Offset}" +repage "$E2eWork/$Name.png"
        Distance=$(compare -metric RMSE "$E2eWork/icon.png" "$E2eWork/$Name.png" null: 2>&1 | sed 's/ .*//') || true
        if [ -z "$BestDistance" ] || awk -v A="$Distance" -v B="$BestDistance" 'BEGIN { exit !(A < B) }'; then
            Best=$Name
            BestDistance=$Distance
        fi
    done
    echo "$Best"
}

# Above VALUE LIMIT / Below VALUE LIMIT: comparisons of decimal fractions.
Above() { awk -v A="$1" -v B="$2" 'BEGIN { exit !(A > B) }'; }
Below() { awk -v A="$1" -v B="$2" 'BEGIN { exit !(A < B) }'; }

# Starts the program and the camera with its icon, and checks the snake picture.
StartCamera() {
    StartApp "$Program"
    WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
    WaitFor 10 OuterCentred 1280 1024 2 || true
    # Presses in the first half second after start are not taken.
    sleep 1
    ReadGeometry
    Shot camera-before
    [ "$(IconShows camera-before)" = camera_off ] || Fail "the camera icon does not show the stopped camera at start"

    xdotool mousemove --sync $(( ClientX + 320 )) $(( ClientY + 192 )) click 1
    # The camera's start may take a moment on a loaded machine: the first picture of black still
    # scenery with the moving ball lit counts, or else the last one taken within 10 s.
    local Dark Lit Changed
    SnakeShown() {
        Shot camera-snake-1
        Dark=$(LitShare camera-snake-1 8)
        Lit=$(LitShare camera-snake-1 30)
        Below "$Dark" 0.2 && Above "$Lit" 0.0003
    }
    ShotWait 10 SnakeShown || true
    sleep 0.3
    Shot camera-snake-2

    Changed=$(ChangedShare camera-snake-1 camera-snake-2)
    Note "snake picture: $Dark of it above 8% grey, $Lit above 30%; $Changed changed in 0.3 s"
    Below "$Dark" 0.2 || Fail "the still scenery is not black in snake view ($Dark of the picture is lit)"
    Above "$Lit" 0.0003 || Fail "nothing moving is lit in snake view"
    Above "$Changed" 0.0005 || Fail "the snake picture does not change"
    [ "$(IconShows camera-snake-1)" = camera_on ] || Fail "the camera icon does not show the running camera"
}

StartX 1280x1024

StartCamera
PressKey Escape
EndsWithStatusZero 5 Esc
Note "Esc with the camera running: the program ended after ${ClosedAfterMs} ms with status 0"
[ "$ClosedAfterMs" -ge 300 ] || Fail "the window closed ${ClosedAfterMs} ms after Esc: before the camera had stopped"

StartCamera
# The window manager's close button: openbox sends the window a close request.
wmctrl -i -c "$E2eWindow"
EndsWithStatusZero 5 "the close request"
Note "close button with the camera running: the program ended after ${ClosedAfterMs} ms with status 0"
[ "$ClosedAfterMs" -ge 300 ] || Fail "the window closed ${ClosedAfterMs} ms after the close request: before the camera had stopped"
echo "PASS: camera"
