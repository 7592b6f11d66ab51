#!/usr/bin/env bash
# A minute of random clicks, holds, double clicks, drags and Enter on the real window with the
# test camera; the program must stay up throughout, and Esc then closes it with status 0.
# ZELVANE_E2E_RANDOM_SECONDS sets another length, ZELVANE_E2E_RANDOM_SEED another seed.
#
# Usage: random.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"

Seconds=${ZELVANE_E2E_RANDOM_SECONDS:-60}
RANDOM=${ZELVANE_E2E_RANDOM_SEED:-1217}

# RandomPoint: X and Y somewhere in the client area (as last read), in screen coordinates.
RandomPoint() {
    PointX=$(( ClientX + RANDOM % ClientWidth ))
    PointY=$(( ClientY + RANDOM % ClientHeight ))
}

Running() {
    kill -0 "$E2eAppPid" 2>/dev/null || Fail "the program ended during the random actions; output: $(cat "$E2eWork/app.log")"
}

StartX 1280x1024
StartApp "$Program"
WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
sleep 1
# Start the camera so that frames flow during the actions.
ReadGeometry
xdotool mousemove --sync $(( ClientX + 320 )) $(( ClientY + 192 )) click 1

Actions=0
End=$(( SECONDS + Seconds ))
while [ "$SECONDS" -lt "$End" ]; do
    RandomPoint
    case $(( RANDOM % 10 )) in
        0 | 1 | 2 | 3) xdotool mousemove "$PointX" "$PointY" click 1 ;;
        4) xdotool mousemove "$PointX" "$PointY" mousedown 1 sleep 0.$(( 3 + RANDOM % 5 )) mouseup 1 ;;
        5) xdotool mousemove "$PointX" "$PointY" click --repeat 2 --delay 80 1 ;;
        6)
            xdotool mousemove "$PointX" "$PointY" mousedown 1
            RandomPoint
            xdotool mousemove "$PointX" "$PointY" sleep 0.1 mouseup 1
            ;;
        7)
            PressKey Return
            sleep 0.5
            ReadGeometry
            ;;
        8) xdotool mousemove "$PointX" "$PointY" click 3 ;;
        *) sleep 0.$(( RANDOM % 10 )) ;;
    esac
    Actions=$(( Actions + 1 ))
    Running
    sleep 0.05
done
Note "$Actions random actions in $Seconds s; the program is still running"
Shot random-end

PressKey Escape
EndsWithStatusZero 10 Esc
echo "PASS: random"
