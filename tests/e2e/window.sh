#!/usr/bin/env bash
# The real program in a real window under an X server with a window manager, with the test
# camera: caption, first size and place, Enter into borderless full screen and back, Enter on a
# window maximised by the window manager, Esc to end with exit status 0; the picture is checked on
# screenshots. The window manager keeps a band at the top of the screen free, as for a desktop
# panel: full screen must cover it too. The program is started with Qt's window options, which
# must change nothing: it reads no command line.
#
# Usage: window.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"

ScreenWidth=1280
ScreenHeight=1024
# The frame may make the outer rectangle odd-sized; centring then differs by a pixel.
Tolerance=2

# CheckPicture SHOT: the client area shows a blank picture (its four corners one colour) with
# something drawn in its middle (the camera icon).
CheckPicture() {
    local Shot="$E2eShots/$1.png"
    local Corner=5
    local TopLeft TopRight BottomLeft BottomRight
    TopLeft=$(PixelAt "$Shot" $(( ClientX + Corner )) $(( ClientY + Corner )))
    TopRight=$(PixelAt "$Shot" $(( ClientX + ClientWidth - 1 - Corner )) $(( ClientY + Corner )))
    BottomLeft=$(PixelAt "$Shot" $(( ClientX + Corner )) $(( ClientY + ClientHeight - 1 - Corner )))
    BottomRight=$(PixelAt "$Shot" $(( ClientX + ClientWidth - 1 - Corner )) $(( ClientY + ClientHeight - 1 - Corner )))
    [ "$TopLeft" = "$TopRight" ] && [ "$TopLeft" = "$BottomLeft" ] && [ "$TopLeft" = "$BottomRight" ] ||
        Fail "$1: the picture is not blank at its corners ($TopLeft $TopRight $BottomLeft $BottomRight)"
    local Box=$(( (ClientWidth < ClientHeight ? ClientWidth : ClientHeight) / 4 ))
    local Colours
    Colours=$(convert "$Shot" -crop "$(( Box * 2 ))x$(( Box * 2 ))+$(( ClientX + ClientWidth / 2 - Box ))+$(( ClientY + ClientHeight / 2 - Box ))" +repage -format %k info:)
    [ "$Colours" -gt 8 ] || Fail "$1: nothing drawn in the middle of the picture ($Colours colours)"
    Note "$1: blank picture ($TopLeft) with an image in its middle ($Colours colours)"
}

# Maximised with its frame: as wide as the screen, with a title bar.
MaximisedFramed() {
    ReadGeometry
    [ "$ClientWidth" -eq $ScreenWidth ] && [ "$FrameTop" -gt 0 ]
}

# In the normal state with its frame: narrower than the screen, with a title bar.
NormalFramed() {
    ReadGeometry
    [ "$OuterWidth" -lt $ScreenWidth ] && [ "$FrameTop" -gt 0 ] && [ "$FrameBottom" -gt 0 ]
}

PanelHeight=30
E2eWmConfig="$E2eWork/openbox-rc.xml"
sed '/<margins>/,/<\/margins>/ s|<top>0</top>|<top>'$PanelHeight'</top>|' /etc/xdg/openbox/rc.xml >"$E2eWmConfig"
grep -q "<top>$PanelHeight</top>" "$E2eWmConfig" || Fail "no margins in openbox's rc.xml to keep a panel's band free"
StartX "${ScreenWidth}x${ScreenHeight}"
StartApp "$Program" -qwindowtitle Other -qwindowgeometry 300x200+10+10

# The window manager frames the window and the program centres it once the frame is known.
WaitFor 10 OuterCentred $ScreenWidth $ScreenHeight $Tolerance || true
ReadGeometry
Note "first show: $(DescribeGeometry)"

Caption=$(xdotool getwindowname "$E2eWindow")
[ "$Caption" = Zelvane ] || Fail "caption is '$Caption', not 'Zelvane'"
[ "$ClientWidth" -eq 640 ] && [ "$ClientHeight" -eq 480 ] || Fail "client area is ${ClientWidth}x${ClientHeight}, not 640x480"
[ "$FrameTop" -gt 0 ] || Fail "the window has no frame at first: $(DescribeGeometry)"
OuterCentred $ScreenWidth $ScreenHeight $Tolerance || Fail "the window is not centred on the screen: $(DescribeGeometry)"
SavedOuterWidth=$OuterWidth
SavedOuterHeight=$OuterHeight
sleep 0.5
Shot start
CheckPicture start

# Maximised by the window manager (a double click on the title bar), Enter brings the window back
# to the normal state, framed and centred, instead of entering full screen, with the outer size
# it had at the end of start-up: the 640x480 client area in its frame. This comes first, before
# any Enter has saved the outer size: the size saved while the program was built counts.
xdotool mousemove $(( OuterX + OuterWidth / 3 )) $(( OuterY + FrameTop / 2 )) click --repeat 2 --delay 100 1
WaitFor 10 MaximisedFramed || Fail "a double click on the title bar did not maximise the window: $(DescribeGeometry)"
Note "maximised by the window manager: $(DescribeGeometry)"
# The window manager keeps the panel's band free, so the full screen below covers a panel.
[ "$OuterY" -ge $PanelHeight ] || Fail "the maximised window covers the panel's band: $(DescribeGeometry)"
PressKey Return
WaitFor 10 NormalFramed || Fail "Enter did not bring the maximised window back: $(DescribeGeometry)"
WaitFor 10 OuterCentred $ScreenWidth $ScreenHeight $Tolerance || true
ReadGeometry
Note "back from maximised: $(DescribeGeometry)"
[ "$ClientWidth" -eq 640 ] && [ "$ClientHeight" -eq 480 ] ||
    Fail "client area after leaving the maximised state is ${ClientWidth}x${ClientHeight}, not 640x480: $(DescribeGeometry)"
[ "$OuterWidth" -eq "$SavedOuterWidth" ] && [ "$OuterHeight" -eq "$SavedOuterHeight" ] ||
    Fail "outer size after leaving the maximised state is ${OuterWidth}x${OuterHeight}, not ${SavedOuterWidth}x${SavedOuterHeight}"
OuterCentred $ScreenWidth $ScreenHeight $Tolerance || Fail "the window is not centred after leaving the maximised state: $(DescribeGeometry)"

# Enter, the keypad's: borderless, and the client area covers the whole screen.
PressKey KP_Enter
WaitFor 10 ClientCovers 0 0 $ScreenWidth $ScreenHeight ||
    Fail "Enter did not make a borderless window over the whole screen: $(DescribeGeometry)"
Note "full screen: $(DescribeGeometry)"
sleep 0.5
Shot full-screen
ReadGeometry
CheckPicture full-screen

# Enter again, with Shift, which must not matter: the outer size from before, framed and centred.
PressKey shift+Return
WaitFor 10 ClientIs 640 480 || Fail "the second Enter did not bring back the 640x480 client area: $(DescribeGeometry)"
WaitFor 10 OuterCentred $ScreenWidth $ScreenHeight $Tolerance || true
ReadGeometry
Note "back: $(DescribeGeometry)"
[ "$FrameTop" -gt 0 ] || Fail "the window has no frame after leaving full screen: $(DescribeGeometry)"
[ "$OuterWidth" -eq "$SavedOuterWidth" ] && [ "$OuterHeight" -eq "$SavedOuterHeight" ] ||
    Fail "outer size is ${OuterWidth}x${OuterHeight}, not the earlier ${SavedOuterWidth}x${SavedOuterHeight}"
OuterCentred $ScreenWidth $ScreenHeight $Tolerance || Fail "the window is not centred after leaving full screen: $(DescribeGeometry)"
sleep 0.5
Shot restored
CheckPicture restored

# Esc: the window closes and the program ends with status 0.
PressKey Escape
EndsWithStatusZero 10 Esc
Note "Esc ended the program with status 0"
echo "PASS: window"
