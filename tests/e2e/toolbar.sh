#!/usr/bin/env bash
# The toolbar and the two panels with the test camera running, in the 640 x 480 window: a click on
# the picture shows the five icons at their places and about 4.2 s later they are gone; the about
# icon shows the about text in the middle and a picture click closes it; the settings icon shows
# the panel in the middle; a picture click instead of OK leaves the camera in its mode, and OK after
# dragging the thumb to the right end restarts it in the largest mode, letterboxed.
#
# Usage: toolbar.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"

# Icon centres in the 640 x 480 client area: a row of three at 0.3, 0.5 and 0.7 of the width and
# 0.4 of the height, and two at 0.4 and 0.6 of the width and 0.6 of the height.
declare -A IconAt=([switch]="192 192" [camera]="320 192" [settings]="448 192" [eye]="256 288" [about]="384 288")

# Brightness SHOT X Y SIZE: the mean grey (0 to 1) of the SIZE x SIZE square centred at (X, Y) of
# the client area.
Brightness() {
    convert "$E2eShots/$1.png" -crop "${4}x${4}+$(( ClientX + $2 - $4 / 2 ))+$(( ClientY + $3 - $4 / 2 ))" +repage \
        -colorspace gray -format '%[fx:mean]' info:
}
Above() { awk -v A="$1" -v B="$2" 'BEGIN { exit !(A > B) }'; }

# Colours SHOT X Y SIZE: how many colours the SIZE x SIZE square centred at (X, Y) of the client
# area holds: one or two over the still picture (black in snake view, the test camera's
# checkerboard in the plain one), many more where an icon is drawn.
Colours() {
    convert "$E2eShots/$1.png" -crop "${4}x${4}+$(( ClientX + $2 - $4 / 2 ))+$(( ClientY + $3 - $4 / 2 ))" +repage \
        -format '%k' info:
}

# IconsAre SHOT yes|no: whether each of the five icons is (or is not) drawn; "no" over the snake
# picture. Names the first icon that is not as asked in IconsWrong.
IconsAre() {
    local Name Count
    IconsWrong=""
    for Name in "${!IconAt[@]}"; do
        read -r X Y <<<"${IconAt[$Name]}"
        if [ "$2" = yes ]; then
            Count=$(Colours "$1" "$X" "$Y" 30)
            [ "$Count" -gt 20 ] || { IconsWrong="the $Name icon is not shown at $X,$Y ($Count colours)"; return 1; }
        else
            # Only over the snake picture, which is dark but for the moving ball's trace.
            Above 0.15 "$(Brightness "$1" "$X" "$Y" 30)" || { IconsWrong="the $Name icon is still shown at $X,$Y"; return 1; }
        fi
    done
}

# IconsShown SHOT yes|no: IconsAre, or the test fails.
IconsShown() {
    IconsAre "$1" "$2" || Fail "$1: $IconsWrong"
    Note "$1: the five icons are $( [ "$2" = yes ] && echo shown || echo hidden)"
}

# ShotShows SHOT CHECK...: whether a new screenshot SHOT passes CHECK (given the shot's name first).
# The program paints what a click changed with its next repaint, which on a loaded machine may come
# late, so checks on a screenshot after a click are awaited with ShotWait rather than taken once.
ShotShows() {
    Shot "$1"
    "${@:2:1}" "$1" "${@:3}"
}
# BrightAt SHOT X Y SIZE LEVEL / DarkAt ...: the square is brighter / darker than LEVEL.
BrightAt() { Above "$(Brightness "$1" "$2" "$3" "$4")" "$5"; }
DarkAt() { Above "$5" "$(Brightness "$1" "$2" "$3" "$4")"; }

ClickAt() {
    xdotool mousemove --sync $(( ClientX + $1 )) $(( ClientY + $2 )) click 1
}
ClickIcon() {
    # shellcheck disable=SC2086
    ClickAt ${IconAt[$1]}
    sleep 0.6
}
ClickPicture() {
    ClickAt 40 440
    sleep 0.3
}

# TopBrightness SHOT: the mean brightness of a strip along the top of the client area.
TopBrightness() {
    convert "$E2eShots/$1.png" -crop "600x40+$(( ClientX + 20 ))+$(( ClientY + 5 ))" +repage -colorspace gray -format '%[fx:mean]' info:
}

# Letterboxed SHOT yes|no: whether the plain picture leaves black bars above and below.
Letterboxed() {
    local Top Middle
    Top=$(TopBrightness "$1")
    Middle=$(convert "$E2eShots/$1.png" -crop "600x40+$(( ClientX + 20 ))+$(( ClientY + 380 ))" +repage -colorspace gray -format '%[fx:mean]' info:)
    Note "$1: brightness $Top at the top, $Middle further down"
    Above "$Middle" 0.1 || Fail "$1: no plain picture ($Middle)"
    if [ "$2" = yes ]; then
        Above 0.02 "$Top" || Fail "$1: no black bar above the picture ($Top)"
    else
        Above "$Top" 0.1 || Fail "$1: the picture does not reach the top ($Top)"
    fi
}

StartX 1280x1024
StartApp "$Program"
WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
WaitFor 10 OuterCentred 1280 1024 2 || true
sleep 1
ReadGeometry
ClickIcon camera

# The toolbar: shown by a picture click, gone about 4.2 s later (200 ticks of 20 ms and the fade).
# A loaded machine can only make the ticks late, so the icons are awaited and must not have gone
# well before 4 s.
Clicked=$(date +%s%N)
ClickPicture
ShotWait 10 ShotShows toolbar-shown IconsAre yes || true
IconsShown toolbar-shown yes
ShotWait 20 ShotShows toolbar-gone IconsAre no || true
Shown=$(( ($(date +%s%N) - Clicked) / 1000000 ))
IconsShown toolbar-gone no
[ "$Shown" -ge 3500 ] || Fail "the toolbar was gone after $Shown ms, well before its 4 s"
Note "toolbar gone after $Shown ms"

# The about panel: the text in the middle, closed by a picture click.
ClickPicture
ClickIcon about
ShotWait 10 ShotShows about-open BrightAt 320 240 120 0.3 ||
    Fail "the about text is not shown in the middle (brightness $(Brightness about-open 320 240 120))"
ClickPicture
ShotWait 10 ShotShows about-closed DarkAt 320 240 120 0.15 ||
    Fail "the about text is still shown after a picture click (brightness $(Brightness about-closed 320 240 120))"
IconsShown about-closed no
Note "about panel opened and closed"

# The plain picture, for the letterbox checks below.
ClickPicture
ClickIcon eye
ShotWait 10 ShotShows human-view BrightAt 320 400 40 0.1 || true
Letterboxed human-view no

# The settings panel: the label, trackbar and OK in the middle. The trackbar is 280 wide, centred,
# 10 above the middle; the thumb stands on 640 x 480, the second entry from the left of four.
# TrackTo: drags the thumb from where it stands to X.
TrackTo() {
    xdotool mousemove --sync $(( ClientX + 180 + 10 + 260 / 3 )) $(( ClientY + 240 )) mousedown 1
    local Step
    for Step in 1 2 3 4 5 6; do
        xdotool mousemove $(( ClientX + 180 + 10 + 260 / 3 + (${1} - 180 - 10 - 260 / 3) * Step / 6 )) $(( ClientY + 240 ))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
}
ClickPicture
ClickIcon settings
ShotWait 10 ShotShows settings-open BrightAt 320 240 40 0.3 ||
    Fail "the settings panel is not shown in the middle (brightness $(Brightness settings-open 320 240 40))"
TrackTo 470
Shot settings-largest
# A picture click instead of OK: the camera stays in its 4:3 mode.
ClickPicture
sleep 1
Shot settings-cancelled
Letterboxed settings-cancelled no

ClickPicture
ClickIcon settings
TrackTo 470
ClickAt 320 277
# The camera restarts in the new mode, which may take a while on a loaded machine: the bars are
# awaited for up to 10 s.
BarsShown() {
    Shot settings-applied
    Above 0.02 "$(TopBrightness settings-applied)"
}
sleep 1
ShotWait 10 BarsShown || true
Letterboxed settings-applied yes

PressKey Escape
EndsWithStatusZero 5 Esc
echo "PASS: toolbar"
