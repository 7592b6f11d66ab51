#!/usr/bin/env bash
# Cameras on PipeWire, with the real cameras (not the built-in test camera) in a session of the
# script's own: a D-Bus session bus, PipeWire and WirePlumber, all in the private runtime folder of
# the X session, with private configuration and state folders. The cameras are PipeWire's test
# source (snow below colour bars, so the snake picture is lit where the snow is).
#
# - The program starts without a camera; a click on the camera icon then changes nothing.
# - A camera made after the start is found by the next click, which starts it: the snake picture.
# - The camera removed while it runs: within a second one line on standard error says it was
#   unplugged, and the icon shows the stopped camera.
# - The camera made again (a new node) is started by the next click.
# - A second camera: the program's stream stays linked to the first node (by name), a click on the
#   front/back icon links it to the second instead, another click to the first again.
# - Another client takes frames from the camera the program shows: it gets all of them in time,
#   and the program's picture keeps changing while it runs and after it ended.
# - Esc ends the program with status 0.
#
# Usage: pipewire.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"
source "$(dirname "$0")/camera-checks.sh"

DbusPid=""
PipeWirePid=""
WirePlumberPid=""
ClientPid=""

# The session's services stop after the program and before the X session's folder goes.
StopSession() {
    if [ -n "$E2eAppPid" ]; then
        kill "$E2eAppPid" 2>/dev/null || true
        wait "$E2eAppPid" 2>/dev/null || true
        E2eAppPid=""
    fi
    for Pid in $ClientPid $WirePlumberPid $PipeWirePid $DbusPid; do
        kill "$Pid" 2>/dev/null || true
        wait "$Pid" 2>/dev/null || true
    done
    E2eCleanup
}
trap StopSession EXIT

# StartSession: the bus, PipeWire and WirePlumber for XDG_RUNTIME_DIR (set by StartX); nothing of
# the user's own configuration, state or session is read.
StartSession() {
    unset PIPEWIRE_RUNTIME_DIR PIPEWIRE_REMOTE DBUS_SESSION_BUS_ADDRESS
    export XDG_CONFIG_HOME="$E2eWork/config" XDG_STATE_HOME="$E2eWork/state" XDG_DATA_HOME="$E2eWork/data"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME"

    dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
        --print-address=3 3>"$E2eWork/bus-address" >"$E2eWork/dbus.log" 2>&1 &
    DbusPid=$!
    WaitFor 10 test -s "$E2eWork/bus-address" || Fail "the session bus did not start: $(cat "$E2eWork/dbus.log")"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2eWork/bus-address")

    pipewire >"$E2eWork/pipewire.log" 2>&1 &
    PipeWirePid=$!
    WaitFor 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || Fail "PipeWire did not start: $(cat "$E2eWork/pipewire.log")"
    wireplumber >"$E2eWork/wireplumber.log" 2>&1 &
    WirePlumberPid=$!
    WaitFor 10 SessionManagerUp || Fail "WirePlumber did not start: $(cat "$E2eWork/wireplumber.log")"
    Note "PipeWire session in $XDG_RUNTIME_DIR"
}

SessionManagerUp() {
    pw-cli ls Client | grep -q 'application.name = "WirePlumber"'
}

# MakeCamera NAME DESCRIPTION: a video source node of PipeWire's test source, kept after pw-cli
# ends; sets CameraId to its id.
MakeCamera() {
    pw-cli create-node spa-node-factory "{ factory.name=videotestsrc library.name=videotestsrc/libspa-videotestsrc
        node.name=$1 node.description=\"$2\" media.class=Video/Source media.role=Camera object.linger=true }" \
        >"$E2eWork/pw-cli.log" 2>&1 || Fail "pw-cli could not make the camera: $(cat "$E2eWork/pw-cli.log")"
    WaitFor 10 FindCamera "$1" || Fail "no node $1 after pw-cli made it"
    CameraId=$(FindCamera "$1")
    Note "camera $1 is node $CameraId"
}

# FindCamera NAME: prints the id of the node called NAME; false when there is none.
FindCamera() {
    pw-cli ls Node | awk -v Name="node.name = \"$1\"" '
        /^\tid / { Id = $2 + 0 }
        index($0, Name) { print Id; Found = 1 }
        END { exit !Found }'
}

# Lines of the program's standard error saying that a camera stopped.
StoppedLines() {
    grep -c '^zelvane: the camera .* stopped: ' "$E2eWork/app.log" || true
}

# MoreStoppedLinesThan COUNT
MoreStoppedLinesThan() {
    [ "$(StoppedLines)" -gt "$1" ]
}

# ClickIcon X Y: a click on the picture first brings the icons up (they fade out four seconds
# after the last click), then, once a click counts again half a second later, on the icon whose
# middle is at X,Y of the client area.
ClickIcon() {
    xdotool mousemove --sync $(( ClientX + 40 )) $(( ClientY + 40 )) click 1
    sleep 0.6
    xdotool mousemove --sync $(( ClientX + $1 )) $(( ClientY + $2 )) click 1
}

ClickCameraIcon() { ClickIcon 320 192; }
ClickSwitchIcon() { ClickIcon 192 192; }

# FeedingNodes CONSUMER: the names of the nodes linked to the input ports of the node CONSUMER,
# one a line. The program's stream node is called "zelvane", after the program.
FeedingNodes() {
    pw-link -l | awk -v Consumer="$1:" '
        /^[^ \t]/ { Output = $0; sub(/:[^:]*$/, "", Output) }
        $1 == "|->" && index($2, Consumer) == 1 { print Output }' | sort -u
}

# StreamFrom NODE: whether the program's stream is linked to NODE, and to no other node.
StreamFrom() {
    [ "$(FeedingNodes zelvane)" = "$1" ]
}

# ClientFrom NODE: whether the other client (StartClient) is linked to NODE, and to no other node.
ClientFrom() {
    [ "$(FeedingNodes gst-launch-1.0)" = "$1" ]
}

# AwaitStreamFrom NODE WHAT: the program's stream linked to NODE within 10 s of WHAT.
AwaitStreamFrom() {
    WaitFor 10 StreamFrom "$1" ||
        Fail "the stream is not linked to $1 within 10 s of $2 but to: $(FeedingNodes zelvane | tr '\n' ' '); links: $(pw-link -l)"
    Note "the stream is linked to $1 after $2"
}

# SnakeShown SHOT: the snake picture of the test source: the still bars black, the snow lit.
SnakeShown() {
    Shot "$1"
    Dark=$(LitShare "$1" 8)
    Lit=$(LitShare "$1" 30)
    Below "$Dark" 0.5 && Above "$Lit" 0.005 && [ "$(IconShows "$1")" = camera_on ]
}

# AwaitSnake SHOT WHAT: the snake picture within 10 s of WHAT.
AwaitSnake() {
    ShotWait 10 SnakeShown "$1" ||
        Fail "no snake picture within 10 s of $2 ($Dark of it above 8% grey, $Lit above 30%, icon $(IconShows "$1")); output: $(cat "$E2eWork/app.log")"
    Note "snake picture after $2: $Dark of it above 8% grey, $Lit above 30%"
}

# Removes the running camera and checks what the program says and shows.
RemoveRunningCamera() {
    local Before Start Said End
    Before=$(StoppedLines)
    pw-cli destroy "$CameraId" >"$E2eWork/pw-cli.log" 2>&1 || Fail "pw-cli could not remove the camera: $(cat "$E2eWork/pw-cli.log")"
    Start=$(date +%s%N)
    WaitFor 10 MoreStoppedLinesThan "$Before" || Fail "nothing said the camera stopped within 10 s of its removal; output: $(cat "$E2eWork/app.log")"
    End=$(date +%s%N)
    Said=$(( (End - Start) / 1000000 ))
    Note "the program said the camera stopped ${Said} ms after its removal: $(grep ' stopped: ' "$E2eWork/app.log" | tail -n 1)"
    grep -q '^zelvane: the camera "Camera 1" stopped: it was unplugged$' "$E2eWork/app.log" ||
        Fail "the line does not say the camera was unplugged; output: $(cat "$E2eWork/app.log")"
    [ "$Said" -le 1000 ] || Fail "the removal was told ${Said} ms after it, not within a second"
    ShotWait 10 IconShowsStopped camera-removed || Fail "the camera icon does not show the stopped camera after the removal"
    [ "$(StoppedLines)" -eq $(( Before + 1 )) ] || Fail "more than one line for one removal; output: $(cat "$E2eWork/app.log")"
}

# PictureChanges SHOT WHAT: a second screenshot within 10 s of a first whose band below the icons
# differs from the first's (the test source's snow moves with every frame).
PictureChanges() {
    Changed=none
    Shot "$1-1"
    ShotWait 10 ChangedFrom "$1-1" "$1-2" || Fail "the picture did not change within 10 s $2 (last change $Changed)"
    Note "the picture changes $2: $Changed of the band below the icons differs between two screenshots"
}

# ChangedFrom EARLIER SHOT: whether SHOT differs from EARLIER below the icons; sets Changed.
ChangedFrom() {
    Shot "$2"
    Changed=$(ChangedBelowIcons "$1" "$2")
    Above "$Changed" 0.02
}

# ChangedBelowIcons A B: the share of the client area's last 160 rows, below the icons (where the
# snow is), that differs between two screenshots: the icons fading out is no change of picture.
ChangedBelowIcons() {
    local Crop="${ClientWidth}x160+${ClientX}+$(( ClientY + ClientHeight - 160 ))"
    convert \( "$E2eShots/$1.png" -crop "$Crop" +repage \) \( "$E2eShots/$2.png" -crop "$Crop" +repage \) \
        -compose difference -composite -colorspace gray -threshold 10% -format '%[fx:mean]' info:
}

# StartClient NODE BUFFERS: another PipeWire client, which takes BUFFERS frames from NODE and ends
# (killed after 30 s); sets ClientPid. WirePlumber removes a video consumer that asks for no
# video format, hence the caps filter.
StartClient() {
    timeout 30 gst-launch-1.0 -q pipewiresrc target-object="$1" num-buffers="$2" ! video/x-raw ! fakesink \
        >"$E2eWork/client.log" 2>&1 &
    ClientPid=$!
    ClientStart=$(date +%s%N)
}

# ClientEndsWell: the client ends by itself, after all its frames (status 0).
ClientEndsWell() {
    local Status=0
    WaitFor 40 sh -c "! kill -0 $ClientPid" || Fail "the other client is still running 40 s after its start"
    wait "$ClientPid" || Status=$?
    ClientPid=""
    [ "$Status" -eq 0 ] ||
        Fail "the other client ended with status $Status (124: killed after 30 s, before its last frame); output: $(cat "$E2eWork/client.log")"
}

IconShowsStopped() {
    Shot "$1"
    [ "$(IconShows "$1")" = camera_off ]
}

StartX 1280x1024
StartSession

E2eCamera="" StartApp "$Program"
WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
# Presses in the first half second after start are not taken.
sleep 1
ReadGeometry

# No camera yet: the click keeps the toolbar up and nothing else.
ClickCameraIcon
sleep 0.6
Shot pipewire-no-camera
grep -q '^zelvane: ' "$E2eWork/app.log" && Fail "the click without a camera said something: $(cat "$E2eWork/app.log")"
[ "$(IconShows pipewire-no-camera)" = camera_off ] || Fail "the camera icon shows a running camera without a camera"

MakeCamera zelvane-e2e-cam1 "Camera 1"
ClickCameraIcon
AwaitSnake pipewire-plugged-in "the click after the camera appeared"

RemoveRunningCamera

# The camera back as a new node: the next click finds it and starts it.
MakeCamera zelvane-e2e-cam1 "Camera 1"
ClickCameraIcon
AwaitSnake pipewire-plugged-in-again "the click after the camera came back"

# Two cameras without a reported position: the front camera is the first by node name, the back
# camera the second, and the front/back icon goes from one to the other.
MakeCamera zelvane-e2e-cam2 "Camera 2"
AwaitStreamFrom zelvane-e2e-cam1 "the second camera appeared"
ClickSwitchIcon
AwaitStreamFrom zelvane-e2e-cam2 "the click on the front/back icon"
AwaitSnake pipewire-back-camera "the switch to the back camera"
ClickSwitchIcon
AwaitStreamFrom zelvane-e2e-cam1 "the second click on the front/back icon"
AwaitSnake pipewire-front-camera "the switch back to the front camera"

# Sharing: another client takes frames from the camera the program shows, and both get them: the
# program's picture changes while the client runs and after it, and the client gets all its frames
# (some 300, which take seconds, so that the picture is seen changing while the client runs).
StartClient zelvane-e2e-cam1 300
WaitFor 10 ClientFrom zelvane-e2e-cam1 ||
    Fail "the other client is not linked to the camera within 10 s; links: $(pw-link -l); output: $(cat "$E2eWork/client.log")"
StreamFrom zelvane-e2e-cam1 || Fail "the program's stream is not linked to the camera beside the other client; links: $(pw-link -l)"
PictureChanges pipewire-shared "while another client takes frames from the camera"
kill -0 "$ClientPid" 2>/dev/null || Fail "the other client ended before the picture was seen changing"
ClientEndsWell
Note "the other client got all its frames, $(( ($(date +%s%N) - ClientStart) / 1000000 )) ms after its start"
PictureChanges pipewire-after-sharing "after the other client ended"

PressKey Escape
EndsWithStatusZero 5 Esc
Note "Esc: the program ended after ${ClosedAfterMs} ms with status 0"
echo "PASS: pipewire"
