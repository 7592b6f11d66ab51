#!/usr/bin/env bash
# The real program as a Wayland client (Qt's wayland platform plugin) of the weston compositor,
# with the test camera:
# 1. On weston's headless backend: the program connects, names its window (title "Zelvane", app
#    id the desktop entry's id), and the window is painted, 640 x 480 or more, with the camera
#    icon in it; a SIGTERM then ends it as the signal's default does, not through a crash. The
#    headless backend has no input devices, so no key can reach the program there.
# 2. On weston's X11 backend inside a private X server, where xdotool's keys reach weston and weston
#    passes them to the focused Wayland client: Esc ends the program with status 0.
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
# weston-screenshooter; returns non-zero if its socket does not appear within 10 s.
StartWeston() {
    local Log=$1
    shift
    weston --socket="$WAYLAND_DISPLAY" --use-pixman --debug --idle-time=0 "$@" >"$Log" 2>&1 &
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
StartWaylandApp() {
    env -u DISPLAY LSAN_OPTIONS="suppressions=$E2eDir/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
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
# as ChangedWidth, ChangedHeight, ChangedX, ChangedY.
ChangedBox() {
    local Box
    Box=$(convert "$E2eShots/$1.png" "$E2eShots/$2.png" -compose difference -composite -threshold 0 -trim \
        -format '%w %h %X %Y' info:)
    read -r ChangedWidth ChangedHeight ChangedX ChangedY <<<"$Box"
    ChangedX=${ChangedX#+} ChangedY=${ChangedY#+}
}

# WindowPainted: whether the latest screenshot differs from the empty desktop by a window at least
# as large as the 640 x 480 client area.
WindowPainted() {
    WaylandShot wayland-window
    ChangedBox wayland-desktop wayland-window
    [ "$ChangedWidth" -ge 640 ] && [ "$ChangedHeight" -ge 480 ]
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
sleep 1
WaylandShot wayland-desktop

StartWaylandApp
WaitFor 10 ProtocolSays "xdg_toplevel@[0-9]*\.set_title(\"Zelvane\")" ||
    Fail "no window titled Zelvane within 10 s; program output: $(cat "$E2eWork/app.log")"
ProtocolSays "xdg_toplevel@[0-9]*\.set_app_id(\"$AppId\")" ||
    Fail "the window's app id is not $AppId: $(grep -o 'set_app_id([^)]*)' "$E2eWork/protocol.log" || true)"
WaitFor 10 WindowPainted || Fail "no window painted within 10 s (changed ${ChangedWidth}x${ChangedHeight})"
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
WestonWindow=$(timeout 10 xdotool search --sync --onlyvisible --class '^Weston' | head -n 1) ||
    Fail "no weston window on the X server"
StartWaylandApp
WaitFor 10 ProtocolSays "xdg_toplevel@[0-9]*\.set_title(\"Zelvane\")" ||
    Fail "no window titled Zelvane under weston (X11) within 10 s; program output: $(cat "$E2eWork/app.log")"
# Weston gives the keyboard to the newest window once the X server gives it the keys.
sleep 1
E2eWindow=$WestonWindow
PressKey Escape
Status=""
WaitFor 10 eval '! AppRunning' || Fail "Esc did not end the program within 10 s"
Status=0
wait "$E2eAppPid" || Status=$?
E2eAppPid=""
[ "$Status" -eq 0 ] || Fail "after Esc the program ended with status $Status, not 0; output: $(cat "$E2eWork/app.log")"
NoConnectionFailure || Fail "the program reports a failed Wayland start: $(cat "$E2eWork/app.log")"
echo "PASS: wayland"
