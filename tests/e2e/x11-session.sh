# Shared by the end-to-end scripts (sourced, not run): a private X server (Xvfb) with a window
# manager (openbox), bounded waits, window geometry and screenshots through xdotool, xprop and
# ImageMagick. Everything started here is stopped by the EXIT trap.
#
# Needs the Debian packages xvfb, openbox, xdotool, x11-utils (xdpyinfo, xprop, xwininfo) and
# imagemagick.

E2eDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2eWork=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-e2e.XXXXXX")
E2eXvfbPid=""
E2eWmPid=""
E2eAppPid=""
E2eXError=""
# An openbox configuration file for StartX (openbox's own when empty).
E2eWmConfig=${E2eWmConfig:-}
# Screenshots stay after the run, for a person to look at.
E2eShots=${ZELVANE_E2E_SHOTS:-$PWD/screenshots}
mkdir -p "$E2eShots"

E2eCleanup() {
    for Pid in $E2eAppPid $E2eWmPid $E2eXvfbPid; do
        kill "$Pid" 2>/dev/null || true
    done
    for Pid in $E2eAppPid $E2eWmPid $E2eXvfbPid; do
        wait "$Pid" 2>/dev/null || true
    done
    rm -rf "$E2eWork"
}
trap E2eCleanup EXIT

# Fail MESSAGE: ends the script with MESSAGE. With ZELVANE_E2E_KEEP set to a folder, the run's
# work folder (program and client logs, frames) is copied there first, for a person to look at.
Fail() {
    echo "FAIL: $*" >&2
    if [ -n "${ZELVANE_E2E_KEEP:-}" ]; then
        mkdir -p "$ZELVANE_E2E_KEEP" && cp -r "$E2eWork" "$ZELVANE_E2E_KEEP/" && echo "kept $E2eWork in $ZELVANE_E2E_KEEP" >&2
    fi
    exit 1
}

Note() {
    echo "e2e: $*"
}

# WaitFor SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; false after SECONDS.
WaitFor() {
    local Limit=$(( $1 * 10 ))
    shift
    local Try=0
    until "$@" >/dev/null 2>&1; do
        Try=$(( Try + 1 ))
        [ "$Try" -ge "$Limit" ] && return 1
        sleep 0.1
    done
    return 0
}

# ShotWait SECONDS COMMAND...: like WaitFor, but bounded by the clock rather than by a count of
# tries, since each try of these takes a screenshot and so far longer than WaitFor's 0.1 s.
ShotWait() {
    local Deadline=$(( SECONDS + $1 ))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -ge "$Deadline" ] && return 1
        sleep 0.2
    done
    return 0
}

# StartX WIDTHxHEIGHT: a new X server on a free display number (the server picks it), then
# openbox on it. Exports DISPLAY. Tries three times: on a shared machine another program may take
# the display number between the server choosing it and the window manager connecting.
StartX() {
    local Attempt
    for Attempt in 1 2 3; do
        TryStartX "$1" && return 0
        Note "X server or window manager failed (attempt $Attempt): $E2eXError"
        StopX
        sleep 1
    done
    Fail "no X server with a window manager: $E2eXError"
}

TryStartX() {
    local Size=$1
    local DisplayFile="$E2eWork/display"
    : >"$DisplayFile"
    Xvfb -displayfd 3 -screen 0 "${Size}x24" -nolisten tcp -noreset 3>"$DisplayFile" 2>"$E2eWork/xvfb.log" &
    E2eXvfbPid=$!
    WaitFor 10 test -s "$DisplayFile" || { E2eXError="Xvfb did not start: $(cat "$E2eWork/xvfb.log")"; return 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$DisplayFile")"
    WaitFor 10 xdpyinfo || { E2eXError="X server $DISPLAY does not answer"; return 1; }
    Note "X server on $DISPLAY ($Size)"

    export XDG_RUNTIME_DIR="$E2eWork/runtime"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    openbox --sm-disable ${E2eWmConfig:+--config-file "$E2eWmConfig"} >"$E2eWork/openbox.log" 2>&1 &
    E2eWmPid=$!
    WaitFor 10 WmRunning || { E2eXError="openbox did not start: $(cat "$E2eWork/openbox.log")"; return 1; }
}

StopX() {
    for Pid in $E2eWmPid $E2eXvfbPid; do
        kill "$Pid" 2>/dev/null || true
        wait "$Pid" 2>/dev/null || true
    done
    E2eWmPid="" E2eXvfbPid=""
}

WmRunning() {
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

# StartApp PROGRAM [ARGUMENT...]: the program with the test camera on the X server; sets
# E2eAppPid and E2eWindow (the id of its window called "Zelvane"). E2eCamera set to empty gives
# the program the real cameras instead of the test camera.
StartApp() {
    # A build with AddressSanitizer checks for leaks at exit; those of system libraries are not ours.
    # A test whose session makes a system library leave more sets E2eLsanSuppressions to its own list.
    LSAN_OPTIONS="suppressions=${E2eLsanSuppressions:-$E2eDir/../lsan-suppressions.txt}${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        ZELVANE_CAMERA=${E2eCamera-test} QT_QPA_PLATFORM=xcb "$@" >"$E2eWork/app.log" 2>&1 &
    E2eAppPid=$!
    E2eWindow=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zelvane$' | head -n 1) ||
        Fail "no window called Zelvane within 10 s; program output: $(cat "$E2eWork/app.log")"
    [ -n "$E2eWindow" ] || Fail "no window called Zelvane"
    Note "window $E2eWindow"
}

# ReadGeometry: the client area of E2eWindow (ClientX, ClientY, ClientWidth, ClientHeight) and
# its frame as the window manager reports it (FrameLeft, FrameRight, FrameTop, FrameBottom), from
# which the outer rectangle (OuterX, OuterY, OuterWidth, OuterHeight). The position comes from
# xwininfo: xdotool's getwindowgeometry adds the frame offset once more for a framed window.
ReadGeometry() {
    local Info
    Info=$(xwininfo -id "$E2eWindow")
    ClientX=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$Info")
    ClientY=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$Info")
    ClientWidth=$(sed -n 's/^ *Width: *//p' <<<"$Info")
    ClientHeight=$(sed -n 's/^ *Height: *//p' <<<"$Info")
    local Extents
    Extents=$(xprop -id "$E2eWindow" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    if [ -n "$Extents" ]; then
        IFS=, read -r FrameLeft FrameRight FrameTop FrameBottom <<<"$Extents"
    else
        FrameLeft=0 FrameRight=0 FrameTop=0 FrameBottom=0
    fi
    OuterX=$(( ClientX - FrameLeft ))
    OuterY=$(( ClientY - FrameTop ))
    OuterWidth=$(( ClientWidth + FrameLeft + FrameRight ))
    OuterHeight=$(( ClientHeight + FrameTop + FrameBottom ))
}

DescribeGeometry() {
    echo "client ${ClientWidth}x${ClientHeight} at ${ClientX},${ClientY}; frame l$FrameLeft r$FrameRight t$FrameTop b$FrameBottom; outer ${OuterWidth}x${OuterHeight} at ${OuterX},${OuterY}"
}

# ClientIs WIDTH HEIGHT: whether the client area has that size now.
ClientIs() {
    ReadGeometry
    [ "$ClientWidth" -eq "$1" ] && [ "$ClientHeight" -eq "$2" ]
}

# ClientCovers X Y WIDTH HEIGHT: whether the client area is exactly that rectangle, unframed.
ClientCovers() {
    ReadGeometry
    [ "$ClientX" -eq "$1" ] && [ "$ClientY" -eq "$2" ] && [ "$ClientWidth" -eq "$3" ] && [ "$ClientHeight" -eq "$4" ] &&
        [ "$FrameLeft$FrameRight$FrameTop$FrameBottom" = 0000 ]
}

# OuterCentred SCREENWIDTH SCREENHEIGHT TOLERANCE: whether the outer rectangle is centred.
OuterCentred() {
    ReadGeometry
    local DX=$(( OuterX - (${1} - OuterWidth) / 2 )) DY=$(( OuterY - (${2} - OuterHeight) / 2 ))
    [ "${DX#-}" -le "$3" ] && [ "${DY#-}" -le "$3" ]
}

# PressKey KEY: activates the window and presses KEY in it.
PressKey() {
    timeout 10 xdotool windowactivate --sync "$E2eWindow" >/dev/null 2>&1 || Note "could not activate the window"
    xdotool key --clearmodifiers "$1"
}

# Shot NAME: a screenshot of the whole screen, kept as NAME.png.
Shot() {
    import -window root "$E2eShots/$1.png" || Fail "screenshot $1 failed"
    Note "screenshot $E2eShots/$1.png"
}

# PixelAt FILE X Y: the colour of one pixel as "srgb(r,g,b)".
PixelAt() {
    convert "$1" -format "%[pixel:p{$2,$3}]" info:
}

# EndsWithStatusZero SECONDS WHAT: the program ends within SECONDS of WHAT (a close request just
# made), with exit status 0; sets ClosedAfterMs to how long it took.
EndsWithStatusZero() {
    local Start End Status=0
    Start=$(date +%s%N)
    WaitFor "$1" sh -c "! kill -0 $E2eAppPid" || Fail "the program is still running $1 s after $2"
    End=$(date +%s%N)
    wait "$E2eAppPid" || Status=$?
    E2eAppPid=""
    [ "$Status" -eq 0 ] || Fail "the program exited with status $Status after $2; output: $(cat "$E2eWork/app.log")"
    ClosedAfterMs=$(( (End - Start) / 1000000 ))
}
