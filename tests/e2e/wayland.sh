#!/usr/bin/env bash
# The real program as a Wayland client (Qt's wayland platform plugin) of the weston compositor,
# with the test camera:
# 1. On weston's headless backend: the program connects, names its window (title "Zelvane", app
#    id the desktop entry's id), and the window is painted, 640 x 480 or more, with the camera
#    icon in it; a SIGTERM then ends it as the signal's default does, not through a crash. The
#    headless backend has no input devices, so no key can reach the program there.
# 2. On weston's X11 backend inside a private X server, where xdotool's keys reach weston and weston
#    passes them to the focused Wayland client: a click on the camera icon starts the test camera
#    and the snake picture is painted (black but for the moving ball, and changing); Enter makes the
#    window borderless over the whole output, the shell's panel too, Enter again brings the frame
#    back and the program stays up, and Esc ends it with status 0.
# Wayland lets no client place its own window: the centring the program asks for is ignored, and
# nothing may fail or wait because of it.
#
# Skips (status 77) only when weston cannot start at all. Needs the Debian packages weston and
# qt6-wayland, and for the second part those of x11-session.sh.
#
# Usage: wayland.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"

SkipStatus=77
AppId=io.github.zelvane.Zelvane
WestonPid=""
DebugPid=""
WaylandCleanup() {
    for Pid in $DebugPid $WestonPid; do
        kill "$Pid" 2>/dev/null || true
        wait "$Pid" 2>/dev/null || true
    done
    E2eCleanup
}
trap WaylandCleanup EXIT

# Weston wants a runtime directory of its own user, not readable by others.
export XDG_RUNTIME_DIR="$E2eWork/wayland-runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY="zelvane-e2e-$$"

# StartWeston LOG BACKEND-OPTIONS...: weston with the desktop shell and the pixman renderer (so
# that screenshots hold pixels), its debug protocols on for weston-debug and
# weston-screenshooter; returns non-zero if its socket does not appear within 10 s. The panel
# shows no clock: a minute turning over between two screenshots would count as part of the window.
StartWeston() {
    local Log=$1
    shift
    printf '[shell]\nclock-format=none\n' >"$E2eWork/weston.ini"
    weston --socket="$WAYLAND_DISPLAY" --config="$E2eWork/weston.ini" --use-pixman --debug --idle-time=0 \
        "$@" >"$Log" 2>&1 &
    WestonPid=$!
    WaitFor 10 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" && WaitFor 10 weston-info
}

StopWeston() {
    for Pid in $DebugPid $WestonPid; do
        kill "$Pid" 2>/dev/null || true
        wait "$Pid" 2>/dev/null || true
    done
    DebugPid="" WestonPid=""
    rm -f "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY.lock"
}

# StartWaylandApp: the program on WAYLAND_DISPLAY, with no X server to fall back to.
# No leak check here: Qt's Wayland client loads Mesa's software driver for EGL (swrast_dri.so),
# which keeps a block past eglTerminate and is unloaded before the check, so the report cannot
# name its module and no suppression can match it. Every other test runs the same program with
# the leak check (under X11, and the form, Qt window and camera tests).
StartWaylandApp() {
    env -u DISPLAY LSAN_OPTIONS="suppressions=$E2eDir/../lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        ZELVANE_CAMERA=test QT_QPA_PLATFORM=wayland "$Program" >"$E2eWork/app.log" 2>&1 &
    E2eAppPid=$!
}

AppRunning() {
    kill -0 "$E2eAppPid" 2>/dev/null
}

# ProtocolSays PATTERN: whether the compositor's protocol log has a request matching PATTERN.
ProtocolSays() {
    grep -q "$1" "$E2eWork/protocol.log"
}

# WaylandShot NAME: a screenshot of weston's output, kept as NAME.png.
WaylandShot() {
    local Dir="$E2eWork/shot"
    rm -rf "$Dir" && mkdir -p "$Dir"
    (cd "$Dir" && timeout 10 weston-screenshooter) >/dev/null 2>&1 || Fail "weston-screenshooter failed"
    mv "$Dir"/*.png "$E2eShots/$1.png" || Fail "weston-screenshooter wrote no picture"
    Note "screenshot $E2eShots/$1.png"
}

# ChangedBox BEFORE AFTER: the bounding box of the pixels that differ between two screenshots,
# as ChangedWidth, ChangedHeight, ChangedX, ChangedY. A black border of one pixel around the
# difference gives -trim a corner that did not change, also when the change reaches an edge.
ChangedBox() {
    local Box
    Box=$(convert "$E2eShots/$1.png" "$E2eShots/$2.png" -compose difference -composite -threshold 0 \
        -bordercolor black -border 1 -trim -format '%w %h %X %Y' info:)
    read -r ChangedWidth ChangedHeight ChangedX ChangedY <<<"$Box"
    ChangedX=$(( ${ChangedX#+} - 1 )) ChangedY=$(( ${ChangedY#+} - 1 ))
}

# DesktopDrawn: whether the desktop shell has drawn its background (many colours) and its panel
# (a dark strip along the top; the shell draws it after the background, and on a loaded machine
# well after), and two screenshots a moment apart agree; the last is kept as wayland-desktop.
DesktopDrawn() {
    WaylandShot wayland-desktop-before
    sleep 0.3
    WaylandShot wayland-desktop
    [ "$(convert "$E2eShots/wayland-desktop.png" -format %k info:)" -gt 16 ] &&
        awk -v A="$(convert "$E2eShots/wayland-desktop.png" -crop 1024x24+0+0 +repage -colorspace gray \
            -format '%[fx:mean]' info:)" 'BEGIN { exit !(A < 0.3) }' &&
        [ "$(compare -metric AE "$E2eShots/wayland-desktop-before.png" "$E2eShots/wayland-desktop.png" null: 2>&1)" = 0 ]
}

# WindowAtLeast WIDTH HEIGHT: whether a new screenshot (wayland-window) differs from the empty
# desktop (wayland-desktop) by at least WIDTH x HEIGHT: the program's window with its decoration.
WindowAtLeast() {
    WaylandShot wayland-window
    ChangedBox wayland-desktop wayland-window
    [ "$ChangedWidth" -ge "$1" ] && [ "$ChangedHeight" -ge "$2" ]
}

# WindowNarrowerThan WIDTH: the same, for a window less wide than WIDTH.
WindowNarrowerThan() {
    WaylandShot wayland-window
    ChangedBox wayland-desktop wayland-window
    [ "$ChangedWidth" -lt "$1" ]
}

# NoConnectionFailure: the program's output has none of Qt's messages for a failed start on
# Wayland.
NoConnectionFailure() {
    ! grep -qi 'failed to create wl_display\|could not load the qt platform plugin\|could not connect\|cannot open the display' \
        "$E2eWork/app.log"
}

# --- 1. headless backend ---------------------------------------------------------------------
if ! StartWeston "$E2eWork/weston-headless.log" --backend=headless-backend.so --width=1280 --height=1024; then
    echo "SKIP: weston does not start on its headless backend: $(tail -n 5 "$E2eWork/weston-headless.log")"
    exit $SkipStatus
fi
Note "weston (headless) on $WAYLAND_DISPLAY"
weston-debug proto -o "$E2eWork/protocol.log" >/dev/null 2>&1 &
DebugPid=$!
ShotWait 10 DesktopDrawn || Fail "weston's desktop shell did not draw the desktop within 10 s"

StartWaylandApp
WaitFor 10 ProtocolSays "xdg_toplevel@[0-9]*\.set_title(\"Zelvane\")" ||
    Fail "no window titled Zelvane within 10 s; program output: $(cat "$E2eWork/app.log")"
ProtocolSays "xdg_toplevel@[0-9]*\.set_app_id(\"$AppId\")" ||
    Fail "the window's app id is not $AppId: $(grep -o 'set_app_id([^)]*)' "$E2eWork/protocol.log" || true)"
ShotWait 10 WindowAtLeast 640 480 || Fail "no window painted within 10 s (changed ${ChangedWidth}x${ChangedHeight})"
Note "window painted: ${ChangedWidth}x${ChangedHeight} at ${ChangedX},${ChangedY}"
# The client area is blank but for the camera icon, so the window holds more than a few colours.
Colours=$(convert "$E2eShots/wayland-window.png" -crop "${ChangedWidth}x${ChangedHeight}+${ChangedX}+${ChangedY}" +repage -format %k info:)
[ "$Colours" -gt 8 ] || Fail "the window shows nothing drawn ($Colours colours)"

# Still running a while later (the frame look after the centred first show has run out by then).
sleep 6
AppRunning || Fail "the program ended on its own; output: $(cat "$E2eWork/app.log")"
NoConnectionFailure || Fail "the program reports a failed Wayland start: $(cat "$E2eWork/app.log")"

kill -TERM "$E2eAppPid"
Status=0
wait "$E2eAppPid" || Status=$?
E2eAppPid=""
[ "$Status" -eq $(( 128 + 15 )) ] || [ "$Status" -eq 0 ] ||
    Fail "after SIGTERM the program ended with status $Status (a crash?); output: $(cat "$E2eWork/app.log")"
Note "headless: window shown, SIGTERM ended the program (status $Status)"
StopWeston

# --- 2. X11 backend: a key reaches the program -------------------------------------------------
StartX 1280x1024
StartWeston "$E2eWork/weston-x11.log" --backend=x11-backend.so --width=1024 --height=768 ||
    Fail "weston does not start on its X11 backend: $(tail -n 5 "$E2eWork/weston-x11.log")"
Note "weston (X11) on $WAYLAND_DISPLAY"
weston-debug proto -o "$E2eWork/protocol.log" >/dev/null 2>&1 &
DebugPid=$!
# WestonWindowShown: whether weston's output window is mapped on the X server; sets WestonWindow.
# With both cores busy weston took more than 10 s to map it once; the wait ends as soon as it is.
WestonWindowShown() {
    WestonWindow=$(xdotool search --onlyvisible --class '^Weston' 2>/dev/null | head -n 1)
    [ -n "$WestonWindow" ]
}
WaitFor 30 WestonWindowShown ||
    Fail "no weston window shown on the X server within 30 s; X windows of weston: $(xwininfo -root -tree |
        grep -i weston || echo none); weston says: $(tail -n 5 "$E2eWork/weston-x11.log")"
E2eWindow=$WestonWindow
ShotWait 10 DesktopDrawn || Fail "weston's desktop shell did not draw the desktop within 10 s"
StartWaylandApp
WaitFor 10 ProtocolSays "xdg_toplevel@[0-9]*\.set_title(\"Zelvane\")" ||
    Fail "no window titled Zelvane under weston (X11) within 10 s; program output: $(cat "$E2eWork/app.log")"
ShotWait 10 WindowAtLeast 640 480 || Fail "no window painted under weston (X11) within 10 s"
NormalWidth=$ChangedWidth
Note "window painted: ${ChangedWidth}x${ChangedHeight}"
# Weston gives the keyboard to the newest window once the X server gives it the keys.
sleep 1

# The camera icon starts the test camera and the snake picture is painted: black but for the
# moving ball. Qt draws the window's own frame on Wayland: 3 pixels at the sides, a 30 pixel title.
read -r WestonX WestonY < <(xwininfo -id "$WestonWindow" |
    sed -n 's/^ *Absolute upper-left [XY]: *//p' | paste -sd' ')
ClientLeft=$(( ChangedX + 3 )) ClientTop=$(( ChangedY + 30 ))
# Weston follows the pointer only once it has entered its window: a pointer that was already over
# the window when weston mapped it moves nowhere for weston, and a click lands at the output's
# corner, on the panel's terminal launcher. So the pointer leaves the window first, comes in,
# moves again once weston has it, and is clicked only then.
ClickAt() {
    xdotool mousemove --sync 1270 1010
    sleep 0.3
    xdotool mousemove --sync "$1" "$2"
    sleep 0.3
    xdotool mousemove --sync "$(( $1 + 1 ))" "$2" mousemove --sync "$1" "$2"
    sleep 0.3
    xdotool click 1
}
ClickAt $(( WestonX + ClientLeft + 320 )) $(( WestonY + ClientTop + 192 ))
# LitShare SHOT: the share of the lower half of the client area (away from the icon) above 8 % grey.
LitShare() {
    convert "$E2eShots/$1.png" -crop "600x200+$(( ClientLeft + 20 ))+$(( ClientTop + 260 ))" +repage \
        -colorspace gray -threshold 8% -format '%[fx:mean]' info:
}
# SnakeShown: whether a new screenshot (wayland-snake-1) shows the snake picture, black but for the
# ball; the camera's start may take a moment on a loaded machine.
SnakeShown() {
    WaylandShot wayland-snake-1
    Lit=$(LitShare wayland-snake-1)
    awk -v A="$Lit" 'BEGIN { exit !(A < 0.2) }'
}
Lit=1
ShotWait 10 SnakeShown || true
sleep 0.3
WaylandShot wayland-snake-2
Changed=$(convert "$E2eShots/wayland-snake-1.png" "$E2eShots/wayland-snake-2.png" \
    -crop "640x480+$ClientLeft+$ClientTop" +repage -compose difference -composite -colorspace gray \
    -threshold 10% -format '%[fx:mean]' info:)
Note "camera started: $Lit of the lower picture lit, $Changed of the picture changed in 0.3 s"
awk -v A="$Lit" 'BEGIN { exit !(A < 0.2) }' ||
    Fail "no snake picture after a click on the camera icon ($Lit lit); program output: $(cat "$E2eWork/app.log")"
awk -v A="$Changed" 'BEGIN { exit !(A > 0.0005) }' || Fail "the snake picture does not change"

PressKey Return
ShotWait 10 WindowAtLeast 1024 768 || Fail "Enter did not make the window cover the whole output: ${ChangedWidth}x${ChangedHeight}"
Note "after Enter: ${ChangedWidth}x${ChangedHeight}"
cp "$E2eShots/wayland-window.png" "$E2eShots/wayland-enter.png"
# Enter again brings the frame back. The window asks to be normal again at its earlier size, but
# weston may keep it maximised (the request crosses the compositor's answer to the re-created
# window); the user then restores it from the title bar. The program must stay up either way.
PressKey Return
if ShotWait 5 WindowNarrowerThan 1000; then
    Note "after Enter again: normal, ${ChangedWidth}x${ChangedHeight} (${NormalWidth} wide at first)"
else
    Note "after Enter again: still maximised by the compositor, ${ChangedWidth}x${ChangedHeight}"
fi
AppRunning || Fail "the program ended after Enter; output: $(cat "$E2eWork/app.log")"
PressKey Escape
Status=""
WaitFor 10 eval '! AppRunning' || Fail "Esc did not end the program within 10 s"
Status=0
wait "$E2eAppPid" || Status=$?
E2eAppPid=""
[ "$Status" -eq 0 ] || Fail "after Esc the program ended with status $Status, not 0; output: $(cat "$E2eWork/app.log")"
NoConnectionFailure || Fail "the program reports a failed Wayland start: $(cat "$E2eWork/app.log")"
echo "PASS: wayland"
