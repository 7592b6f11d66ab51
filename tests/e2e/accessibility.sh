#!/usr/bin/env bash
# The window as a screen reader sees it, through the real accessibility stack: a D-Bus session bus
# of the script's own, at-spi2-core's accessibility bus and registry on it, and tests/e2e/atspi.py
# reading and driving the program with python3-pyatspi (the library screen readers are built on).
#
# - The tree at start: the window "Zelvane" with the camera button and the picture (an image
#   described as the snake view with the camera stopped), nothing hidden.
# - The "Camera" button's Press action starts the camera: its checked state is announced, the
#   picture's description says the camera runs, the screen shows the moving snake picture, and the
#   toolbar came up: the five buttons in their order on screen, each named and described.
# - "Snake view" switches to the plain picture (state and description announced, the screen lit).
# - "Capture mode" opens the panel (the window's children changing announced): the label, the slider whose text is the label's, OK. The
#   slider set to its largest value through the value interface, the label names the largest mode;
#   OK applies it (the picture letterboxed), and the panel opened again reads it back.
# - "About Zelvane" shows the about text, readable through its text interface.
# - Tab, Tab: the focus on "Front or back camera", then on "Camera", announced.
# - Hovering the camera icon shows the tooltip "Camera".
# - Esc ends the program with status 0.
#
# Needs at-spi2-core, python3-pyatspi and dbus-daemon besides the X11 packages.
#
# Usage: accessibility.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"
source "$(dirname "$0")/camera-checks.sh"
source "$(dirname "$0")/session-services.sh"
source "$(dirname "$0")/accessibility-session.sh"

# A11y COMMAND...: tests/e2e/atspi.py; its own waits are bounded, and a stuck bus by timeout.
A11y() {
    timeout 60 /usr/bin/python3 "$E2eDir/atspi.py" "$@" 2>>"$E2eWork/atspi.log" ||
        Fail "atspi.py $*: $(grep -v 'dbind-WARNING\|^$' "$E2eWork/atspi.log" | tail -n 3)"
}

/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || Fail "python3-pyatspi is not installed"

StartX 1280x1024
StartAccessibility
# Qt's bridge to AT-SPI starts when the desktop says a screen reader is on; here it is told so.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
StartApp "$Program"
WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
# Presses in the first half second after start are not taken.
sleep 1
ReadGeometry

# The tree at start: only what is shown.
Tree=$(A11y tree)
Note "accessible tree at start:"$'\n'"$Tree"
Expected="frame|Zelvane
check box|Camera|Starts or stops the camera|enabled,focusable,sensitive,showing,visible
image|Camera picture|Snake view, camera stopped|enabled,focusable,sensitive,showing,visible"
[ "$Tree" = "$Expected" ] || Fail "the accessible tree at start is not as expected"

# The camera started through the button's action, as a click would; the press brought the toolbar
# up: five buttons in their order on screen (read at once, before the toolbar fades).
Shot a11y-before
Tree=$(A11y press Camera object:state-changed:checked@Camera "object:property-change:accessible-description@Camera picture")
Note "accessible tree after the camera's Press:"$'\n'"$Tree"
Names=$(sed -n 's/^\(push button\|check box\)|\([^|]*\)|.*/\2/p' <<<"$Tree" | paste -sd ,)
[ "$Names" = "Front or back camera,Camera,Capture mode,Snake view,About Zelvane" ] ||
    Fail "the toolbar's buttons are $Names"
grep -q '^check box|Camera|Starts or stops the camera|checked,' <<<"$Tree" || Fail "the camera button is not checked"
grep -q '^check box|Snake view|[^|]\+|checked,' <<<"$Tree" || Fail "the snake view button is not checked"
grep -q '^check box|Front or back camera|[^|]\+|enabled,' <<<"$Tree" || Fail "the front/back button is checked at start"
A11y state Camera checked yes
A11y describe "Camera picture" "Snake view, camera running"
Dark="" Lit=""
SnakeShown() {
    Shot a11y-snake-1
    Dark=$(LitShare a11y-snake-1 8)
    Lit=$(LitShare a11y-snake-1 30)
    Below "$Dark" 0.2 && Above "$Lit" 0.0003
}
ShotWait 10 SnakeShown || true
PictureChangesFrom a11y-snake-1 a11y-snake-2 || true
Note "snake picture: $Dark of it above 8% grey, $Lit above 30%; then $Changed of it changed"
Below "$Dark" 0.2 || Fail "no snake picture after the camera's Press ($Dark of the picture lit)"
Above "$Changed" 0.0005 || Fail "the snake picture does not change"

# The plain picture. The toolbar fades 4 s after it came up: a press on the picture brings it up
# again first, as a click would.
A11y press "Camera picture" >/dev/null
A11y press "Snake view" "object:state-changed:checked@Snake view" >/dev/null
A11y state "Snake view" checked no
A11y describe "Camera picture" "Plain picture, camera running"
PlainShown() {
    Shot a11y-plain
    Above "$(LitShare a11y-plain 8)" 0.5
}
ShotWait 10 PlainShown || Fail "no plain picture after the Snake view's Press ($(LitShare a11y-plain 8) lit)"

# The capture-mode panel: the slider set to its largest mode, read back from the label. The icons
# leaving and the panel coming are announced as the window's children changing.
A11y press "Camera picture" >/dev/null
Tree=$(A11y press "Capture mode" object:children-changed:remove@Zelvane object:children-changed:add@Zelvane \
    "object:state-changed:showing@OK")
Note "accessible tree with the capture-mode panel:"$'\n'"$Tree"
Label=$(sed -n 's/^label|\([^|]*\)|.*/\1/p' <<<"$Tree")
[[ "$Label" == "Camera width = "*", height = "* ]] || Fail "no label naming the mode: $Label"
grep -q '^spin button|Capture mode|' <<<"$Tree" || Fail "no spin button called Capture mode"
grep -q '^push button|OK|' <<<"$Tree" || Fail "no OK button"
[ "$(A11y text "Capture mode")" = "$Label" ] || Fail "the slider's text is not the label's ($Label)"
Value=$(A11y set-value "Capture mode" max)
Largest=$(A11y tree | sed -n 's/^label|\([^|]*\)|.*/\1/p')
Note "slider set to $Value: $Largest (was $Label)"
[ "$Largest" != "$Label" ] || Fail "the label did not change with the slider"
[ "$(A11y text "Capture mode")" = "$Largest" ] || Fail "the slider's text is not the new label's"
A11y press OK >/dev/null
# The largest mode is wider than 4:3: the picture is letterboxed once the camera runs in it.
TopDark() {
    Shot a11y-applied
    Below "$(convert "$E2eShots/a11y-applied.png" -crop "600x40+$(( ClientX + 20 ))+$(( ClientY + 5 ))" +repage \
        -colorspace gray -format '%[fx:mean]' info:)" 0.02
}
ShotWait 10 TopDark || Fail "no black bar above the picture after OK"
A11y press "Camera picture" >/dev/null
Again=$(A11y press "Capture mode" | sed -n 's/^label|\([^|]*\)|.*/\1/p')
[ "$Again" = "$Largest" ] || Fail "the panel opened again reads $Again, not $Largest"
Note "the mode applied and read back: $Again"
A11y press "Camera picture" >/dev/null

# The about text.
A11y press "Camera picture" >/dev/null
A11y press "About Zelvane" >/dev/null
About=$(A11y text "About Zelvane")
grep -q "Press Esc to exit program." <<<"$About" || Fail "the about text reads: $About"
grep -q "^Zelvane v" <<<"$About" || Fail "the about text does not start with the title: $About"
A11y press "Camera picture" >/dev/null

# Tab moves the keyboard focus, which a screen reader hears: the first Tab to the front/back
# button, the second to the camera button.
timeout 60 /usr/bin/python3 "$E2eDir/atspi.py" listen "focus:@Front or back camera" "focus:@Camera" \
    >"$E2eWork/listen.out" 2>>"$E2eWork/atspi.log" &
ListenPid=$!
WaitFor 20 grep -q listening "$E2eWork/listen.out" || Fail "atspi.py listen did not start: $(tail -n 3 "$E2eWork/atspi.log")"
PressKey Tab
PressKey Tab
wait "$ListenPid" || Fail "the focus moved by Tab was not announced: $(grep -v 'dbind-WARNING\|^$' "$E2eWork/atspi.log" | tail -n 3)"
Note "Tab's focus announced on Front or back camera, then Camera"
A11y state Camera focused yes

# A tooltip names the icon under the pointer.
A11y press "Camera picture" >/dev/null
xdotool mousemove --sync $(( ClientX + 320 )) $(( ClientY + 192 ))
sleep 0.1
xdotool mousemove --sync $(( ClientX + 322 )) $(( ClientY + 194 ))
A11y tooltip Camera
Note "tooltip Camera shown"

PressKey Escape
EndsWithStatusZero 5 Esc
echo "PASS: accessibility"
