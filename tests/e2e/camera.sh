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
source "$(dirname "$0")/camera-checks.sh"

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
    PictureChangesFrom camera-snake-1 camera-snake-2 || true
    Note "snake picture: $Dark of it above 8% grey, $Lit above 30%; then $Changed of it changed"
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
