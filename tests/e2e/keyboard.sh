#!/usr/bin/env bash
# The program driven by the keyboard alone, with the test camera, in the 640 x 480 window:
# - Tab twice: the toolbar comes up and the focus ring stands around the camera icon; Space starts
#   the camera (the snake picture); the toolbar stays while the focus is on it.
# - Tab twice more to the eye, Space: the plain picture. Shift+Tab to the gear, Space: the
#   capture-mode panel; the Right arrow three times moves the slider to the largest mode, Tab to
#   OK, Space: the camera runs in it, letterboxed.
# - Enter still switches full screen on and off, and Esc ends the program with status 0.
#
# Usage: keyboard.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"
source "$(dirname "$0")/camera-checks.sh"

# Key KEY: one key press in the window, then a moment for the program to take it.
Key() {
    PressKey "$1"
    sleep 0.2
}

# Grey SHOT X Y SIZE: the mean grey (0 to 1) of the SIZE x SIZE square centred at (X, Y) of the
# client area.
Grey() {
    convert "$E2eShots/$1.png" -crop "${4}x${4}+$(( ClientX + $2 - $4 / 2 ))+$(( ClientY + $3 - $4 / 2 ))" +repage \
        -colorspace gray -format '%[fx:mean]' info:
}

# RingAbove SHOT X Y: whether the focus ring (the style's highlight colour, a blue) is drawn on
# the row Y, at X, of the client area.
RingAbove() {
    local Pixel R G B
    Pixel=$(PixelAt "$E2eShots/$1.png" $(( ClientX + $2 )) $(( ClientY + $3 )))
    IFS=, read -r R G B <<<"$(sed 's/^srgba\?(\(.*\))$/\1/' <<<"$Pixel")"
    [ "${B%.*}" -gt $(( ${R%.*} + 60 )) ]
}

StartX 1280x1024
StartApp "$Program"
WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
WaitFor 10 OuterCentred 1280 1024 2 || true
# Presses in the first half second after start are not taken.
sleep 1
ReadGeometry

# Tab, Tab: the ring around the camera icon (51.2 pixels from 294.4, 166.4; the ring 3 pixels out).
Key Tab
Key Tab
RingOnCamera() {
    Shot keys-focus
    RingAbove keys-focus 320 164
}
ShotWait 10 RingOnCamera || Fail "no focus ring above the camera icon ($(PixelAt "$E2eShots/keys-focus.png" $(( ClientX + 320 )) $(( ClientY + 164 ))))"
Note "focus ring around the camera icon"

# Space: the camera starts.
Focused=$(date +%s)
Key space
SnakeShown() {
    Shot keys-snake
    Below "$(LitShare keys-snake 8)" 0.2 && [ "$(IconShows keys-snake)" = camera_on ]
}
ShotWait 10 SnakeShown || Fail "Space on the camera icon did not start the camera ($(IconShows keys-snake))"
Note "Space started the camera"

# The toolbar holds while the focus is on it: still there well after its 4 s.
sleep $(( Focused + 6 - $(date +%s) > 0 ? Focused + 6 - $(date +%s) : 0 ))
Shot keys-held
Colours=$(convert "$E2eShots/keys-held.png" -crop "30x30+$(( ClientX + 384 - 15 ))+$(( ClientY + 288 - 15 ))" +repage -format '%k' info:)
[ "$Colours" -gt 20 ] || Fail "the toolbar faded while the focus was on it ($Colours colours at the about icon)"
Note "toolbar held for 6 s with the focus on it"

# Tab, Tab to the eye, Space: the plain picture.
Key Tab
Key Tab
Key space
PlainShown() {
    Shot keys-plain
    Above "$(LitShare keys-plain 8)" 0.5
}
ShotWait 10 PlainShown || Fail "Space on the eye did not show the plain picture ($(LitShare keys-plain 8) lit)"

# Shift+Tab to the gear, Space: the panel; Right three times: the largest mode; Tab to OK, Space.
Key shift+Tab
Key space
PanelShown() {
    Shot keys-panel
    Above "$(Grey keys-panel 320 240 40)" 0.3
}
ShotWait 10 PanelShown || Fail "Space on the gear did not open the capture-mode panel"
Key Right
Key Right
Key Right
Key Tab
Key space
Letterboxed() {
    Shot keys-applied
    Below "$(convert "$E2eShots/keys-applied.png" -crop "600x40+$(( ClientX + 20 ))+$(( ClientY + 5 ))" +repage \
        -colorspace gray -format '%[fx:mean]' info:)" 0.02 && Above "$(Grey keys-applied 320 400 40)" 0.1
}
ShotWait 10 Letterboxed || Fail "the arrows and OK did not change the mode (no letterboxed picture)"
Note "the mode changed by the keyboard"

# Enter and Esc keep their meaning.
Key Return
WaitFor 10 ClientCovers 0 0 1280 1024 || Fail "Enter did not switch to full screen: $(DescribeGeometry)"
Key Return
WaitFor 10 ClientIs 640 480 || Fail "the second Enter did not leave full screen: $(DescribeGeometry)"
Note "Enter switched full screen on and off"
PressKey Escape
EndsWithStatusZero 5 Esc
echo "PASS: keyboard"
