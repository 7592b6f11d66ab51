#!/usr/bin/env bash
# The picture shared as a PipeWire camera (--virtual-camera), in a session of the script's own: a
# D-Bus session bus, PipeWire and WirePlumber in the private runtime folder of the X session, with
# private configuration and state folders. The program runs with the built-in test camera; the
# consumers are gst-launch-1.0 pipewiresrc clients asking for I420, NV12, YUY2 or BGRx, writing each
# frame to a PNG.
#
# - Without PipeWire: one line on standard error, the plain title, and the camera works.
# - With it: the title says the picture is shared, and a node "Zelvane" (node.description
#   "Zelvane snake view", media.class Video/Source, media.role Camera) is there at once.
# - A client gets the snake picture (dark where still, lit where the ball moves) at the camera's
#   size, and after a click on the eye icon the plain picture.
# - Two clients at once both get their frames, and the one that goes on after the other left
#   keeps getting them while the window's picture keeps changing; a client that comes after others
#   left gets its frames too, in another format than the first ones took.
# - Ctrl+S saves the picture in the pictures folder and says where.
# - The camera stopped: black pictures keep coming.
# - The node drives a client that does not drive, and follows a driver of higher priority grouped
#   with its client.
# - PipeWire killed and started again: one line says so, and the node is published again.
# - Esc: status 0, the node is gone, and the stream of a client still taking frames is ended.
#
# Usage: virtual-camera.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"
source "$(dirname "$0")/camera-checks.sh"
source "$(dirname "$0")/session-services.sh"
source "$(dirname "$0")/shared-camera.sh"

Frames="$E2eWork/frames"
Pictures="$E2eWork/pictures"
mkdir -p "$Frames"

NodeGone() { ! NodeProperties Zelvane >/dev/null; }

# ClientUnlinked: no link feeds the input of a gst-launch-1.0 client.
ClientUnlinked() {
    local Links
    Links=$(pw-link -l)
    ! grep -q 'gst-launch-1.0:in' <<<"$Links"
}

# ClientNodeGone: no gst-launch-1.0 client has a stream node in the session.
ClientNodeGone() {
    local Nodes
    Nodes=$(pw-cli ls Node)
    ! grep -q 'node.name = "gst-launch-1.0"' <<<"$Nodes"
}

# StartClient NAME BUFFERS [FORMAT [PROPERTIES]]: a client taking BUFFERS frames (0: until it is
# stopped) of the node "Zelvane" in FORMAT (I420 unless given), which it asks the node for, with
# the stream PROPERTIES besides its own ("key=value,..."), and writing each as $Frames/NAME-N.png;
# it is killed after 40 s. Sets
# ClientPid. node.dont-reconnect: when the node goes, the session manager ends the client's stream
# instead of waiting for another camera.
StartClient() {
    local Count=()
    local Format=${3:-I420}
    local Properties=${4:+,$4}
    [ "$2" -gt 0 ] && Count=(num-buffers="$2")
    rm -f "$Frames/$1"-*.png
    # The client is a test tool, not the program: it gets every plugin of the system (pngenc,
    # multifilesink), also where a test stage limits the program's plugins. Its warnings go to its
    # log, which a failure shows. The PNGs are written at the fastest compression: a 2560x1440
    # frame at the default level takes long enough on a busy machine to hold the client up.
    timeout 40 env -u GST_PLUGIN_SYSTEM_PATH_1_0 -u GST_PLUGIN_PATH_1_0 -u GST_REGISTRY_1_0 GST_DEBUG=2 \
        gst-launch-1.0 -q pipewiresrc target-object=Zelvane "${Count[@]}" \
        "stream-properties=props,node.dont-reconnect=true$Properties" \
        ! video/x-raw,format="$Format" ! videoconvert ! pngenc compression-level=1 \
        ! multifilesink location="$Frames/$1-%04d.png" \
        >"$E2eWork/client-$1.log" 2>&1 &
    ClientPid=$!
    StopWhenDone "$ClientPid"
}

# ClientEnds PID NAME SECONDS: the client ends within SECONDS with status 0.
ClientEnds() {
    local Status=0
    WaitFor "$3" sh -c "! kill -0 $1" || Fail "the client $2 is still running after $3 s; output: $(cat "$E2eWork/client-$2.log")"
    wait "$1" || Status=$?
    [ "$Status" -eq 0 ] || Fail "the client $2 ended with status $Status (124: killed after 40 s); output: $(cat "$E2eWork/client-$2.log")"
}

# FrameCount NAME: how many frames the client NAME wrote.
FrameCount() { find "$Frames" -name "$1-*.png" | wc -l; }

# HasFrames NAME COUNT: whether client NAME wrote COUNT frames or more.
HasFrames() { [ "$(FrameCount "$1")" -ge "$2" ]; }

# LastFrame NAME: the last complete frame of client NAME (the one before the newest).
LastFrame() { ls "$Frames/$1"-*.png | sort | tail -n 2 | head -n 1; }

# FrameShare FILE THRESHOLD: the share of a frame brighter than THRESHOLD percent grey.
FrameShare() { convert "$1" -colorspace gray -threshold "$2%" -format '%[fx:mean]' info:; }

FrameSize() { identify -format '%wx%h' "$1"; }

# SnakeFrame FILE: dark where still, lit where the ball moves.
SnakeFrame() {
    Dark=$(FrameShare "$1" 8)
    Lit=$(FrameShare "$1" 30)
    Below "$Dark" 0.2 && Above "$Lit" 0.0003
}

# SnakeFrames NAME: the last ten frames of client NAME are the snake picture: each dark where still,
# and the ball lit in them (the most lit of them counts: the ball's lit edge varies with how far it
# moved between two frames).
SnakeFrames() {
    local File MostLit=0 MostDark=0
    for File in $(ls "$Frames/$1"-*.png | sort | tail -n 11 | head -n 10); do
        SnakeFrame "$File" || true
        Above "$Lit" "$MostLit" && MostLit=$Lit
        Above "$Dark" "$MostDark" && MostDark=$Dark
    done
    Dark=$MostDark Lit=$MostLit
    Below "$Dark" 0.2 && Above "$Lit" 0.0003
}

# PlainFrame FILE: the test camera's textured scene: most of it above 8% grey.
PlainFrame() {
    Dark=$(FrameShare "$1" 8)
    Above "$Dark" 0.5
}

# BlackFrame FILE: nothing above 3% grey.
BlackFrame() {
    Dark=$(FrameShare "$1" 3)
    [ "$Dark" = 0 ]
}

StartX 1280x1024

# No PipeWire (a runtime folder without its socket): one line, the plain title, a working camera.
PIPEWIRE_REMOTE=zelvane-e2e-no-such-socket StartShared --virtual-camera
WaitFor 10 grep -q '^zelvane: the picture cannot be shared as a camera: ' "$E2eWork/app.log" ||
    Fail "no line says the picture cannot be shared; output: $(cat "$E2eWork/app.log")"
Note "without PipeWire: $(grep '^zelvane: the picture cannot' "$E2eWork/app.log")"
[ "$(grep -c '^zelvane: ' "$E2eWork/app.log")" -eq 1 ] || Fail "more than one line without PipeWire: $(cat "$E2eWork/app.log")"
[ "$(Title)" = Zelvane ] || Fail "the title is \"$(Title)\" without PipeWire"
ClickCameraIcon
SnakeShown() {
    Shot vcam-no-pipewire
    Dark=$(LitShare vcam-no-pipewire 8)
    Lit=$(LitShare vcam-no-pipewire 30)
    Below "$Dark" 0.2 && Above "$Lit" 0.0003
}
ShotWait 10 SnakeShown || Fail "no snake picture without PipeWire ($Dark above 8% grey, $Lit above 30%)"
PressKey Escape
EndsWithStatusZero 5 "Esc without PipeWire"

StartPipeWire
StartShared --virtual-camera
[ "$(Title)" = "Zelvane: shared as a camera" ] || Fail "the title is \"$(Title)\" while shared"
WaitFor 10 NodeProperties Zelvane || Fail "no node Zelvane; nodes: $(pw-cli ls Node)"
Properties=$(NodeProperties Zelvane)
for Wanted in 'node.description = "Zelvane snake view"' 'media.class = "Video/Source"' 'media.role = "Camera"'; do
    grep -qF "$Wanted" <<<"$Properties" || Fail "the node lacks $Wanted: $Properties"
done
Note "node Zelvane: $(grep -E 'node.description|media.class|media.role' <<<"$Properties" | tr -s ' \t' ' ')"

# Before the camera starts: black at the default mode's size.
StartClient before 3
ClientEnds "$ClientPid" before 20
BlackFrame "$(LastFrame before)" || Fail "the picture before the camera started is not black ($Dark above 3% grey)"
[ "$(FrameSize "$(LastFrame before)")" = 640x480 ] || Fail "the black picture is $(FrameSize "$(LastFrame before)")"

ClickCameraIcon
StartClient snake 45 NV12
ClientEnds "$ClientPid" snake 30
[ "$(FrameSize "$(LastFrame snake)")" = 640x480 ] || Fail "the shared picture is $(FrameSize "$(LastFrame snake)"), not the camera's 640x480"
SnakeFrames snake || Fail "the client's pictures are not the snake picture (at most $Dark above 8% grey, at most $Lit above 30%)"
Note "snake picture received: at most $Dark above 8% grey, at most $Lit above 30%"

# Ctrl+S while shared: the picture saved, one line says where.
PressKey ctrl+s
WaitFor 10 grep -q '^zelvane: picture saved to ' "$E2eWork/app.log" || Fail "no line says the picture was saved; output: $(cat "$E2eWork/app.log")"
Saved=$(sed -n 's/^zelvane: picture saved to //p' "$E2eWork/app.log" | tail -n 1)
[ -f "$Saved" ] && [ "$(dirname "$Saved")" = "$Pictures/Zelvane" ] || Fail "no picture at $Saved"
[ "$(FrameSize "$Saved")" = 640x480 ] || Fail "the saved picture is $(FrameSize "$Saved")"
SnakeFrame "$Saved" || Fail "the saved picture is not the snake picture ($Dark above 8% grey, $Lit above 30%)"
Note "Ctrl+S saved $Saved"

ClickEyeIcon
sleep 0.5
StartClient plain 30 YUY2
ClientEnds "$ClientPid" plain 30
PlainFrame "$(LastFrame plain)" || Fail "the client's picture after the eye icon is not the plain picture ($Dark above 8% grey)"
Note "plain picture received: $Dark above 8% grey"
# Another capture mode while a client takes frames (the keyboard: the ring to the gear, the panel,
# the largest mode, OK): the client goes on at the size it took, the plain picture scaled to it.
StartClient resized 0
Resized=$ClientPid
WaitFor 20 HasFrames resized 5 || Fail "the client before the mode change got no frames; output: $(cat "$E2eWork/client-resized.log")"
for Key in Tab Tab Tab space Right Right Right Tab space; do
    PressKey "$Key"
    sleep 0.2
done
# The largest mode is wider than 4:3: black bars above and below the plain picture.
Letterboxed() {
    Shot vcam-mode
    Below "$(convert "$E2eShots/vcam-mode.png" -crop "600x40+$(( ClientX + 20 ))+$(( ClientY + 5 ))" +repage \
        -colorspace gray -format '%[fx:mean]' info:)" 0.02 && Above "$(LitShare vcam-mode 8)" 0.4
}
ShotWait 10 Letterboxed || Fail "the keyboard did not change the capture mode (no letterboxed picture)"
AfterChange=$(FrameCount resized)
WaitFor 10 HasFrames resized $(( AfterChange + 30 )) ||
    Fail "the client got no more frames after the mode changed ($(FrameCount resized)); output: $(cat "$E2eWork/client-resized.log")"
[ "$(FrameSize "$(LastFrame resized)")" = 640x480 ] || Fail "after the mode change the client got $(FrameSize "$(LastFrame resized)")"
PlainFrame "$(LastFrame resized)" || Fail "after the mode change the client's picture is not the plain one ($Dark above 8% grey)"
kill "$Resized" 2>/dev/null || true
wait "$Resized" 2>/dev/null || true
Note "mode changed while consumed: the client went on at 640x480 ($(( $(FrameCount resized) - AfterChange )) frames after the change)"
ClickEyeIcon

# Two clients at once; the one that leaves first disturbs neither the other nor the window; then a
# third after both left.
StartClient first 0
First=$ClientPid
StartClient second 30
Second=$ClientPid
ClientEnds "$Second" second 30
Shot vcam-after-one-left-1
AfterSecond=$(FrameCount first)
WaitFor 10 HasFrames first $(( AfterSecond + 15 )) ||
    Fail "the first client got no more frames after the second left ($(FrameCount first) frames)"
PictureChangesFrom vcam-after-one-left-1 vcam-after-one-left-2 ||
    Fail "the window's picture stopped changing after a client left ($Changed changed); program output: $(cat "$E2eWork/app.log")"
kill "$First" 2>/dev/null || true
wait "$First" 2>/dev/null || true
Note "two clients at once: $(FrameCount first) and $(FrameCount second) frames; the first went on after the second left, and the window too ($Changed of it changed)"
StartClient again 30 BGRx
ClientEnds "$ClientPid" again 30
[ "$(FrameCount again)" -ge 30 ] || Fail "the client after others left got $(FrameCount again) frames"
SnakeFrames again || Fail "the client after others left gets no snake picture ($Dark, $Lit)"
Note "a client after the others left: $(FrameCount again) frames"

# Who runs the graph. A client that does not drive: the program's node drives it (PipeWire's pw-top
# lists the client under it). A client grouped with a node that drives at a higher priority (a
# null sink, which runs on its own timer as a sound card would): the program's node follows that
# driver. Frames come either way. (pw-top cuts a follower's name to six characters after its "+ ".)
GraphShows() {
    # pw-top draws for a terminal: script gives it one and keeps what it drew in a file. Killed
    # outright after 3 s; pw-top ends with its terminal.
    rm -f "$E2eWork/pw-top.txt"
    (TERM=xterm timeout -s KILL 3 script -qfc pw-top "$E2eWork/pw-top.txt"; true) >/dev/null 2>&1
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b[()][A-Za-z0-9]//g' "$E2eWork/pw-top.txt" | tr '\r' '\n' |
        grep -aF "$1" >/dev/null
}
StartClient driven 0
Driven=$ClientPid
WaitFor 20 HasFrames driven 5 || Fail "the client the program's node drives got no frames; output: $(cat "$E2eWork/client-driven.log")"
ShotWait 20 GraphShows '+ gst-la' || Fail "pw-top does not show the client following the program's node"
GraphShows '+ Zelvan' && Fail "the program's node follows another driver with a client that does not drive"
Before=$(FrameCount driven)
WaitFor 10 HasFrames driven $(( Before + 15 )) || Fail "the client the program's node drives got no more frames after $Before"
kill "$Driven" 2>/dev/null || true
wait "$Driven" 2>/dev/null || true
Note "the program's node drives a client that does not: $(FrameCount driven) frames"
WaitFor 10 ClientNodeGone || Fail "the driven client's node stayed: $(pw-cli ls Node)"
pw-cli create-node adapter '{ factory.name = support.null-audio-sink node.name = zelvane-e2e-driver
    media.class = Audio/Sink node.group = zelvane-e2e node.driver = true priority.driver = 30000
    audio.position = [ MONO ] object.linger = true }' >"$E2eWork/driver.log" 2>&1 || Fail "no null sink: $(cat "$E2eWork/driver.log")"
WaitFor 10 NodeProperties zelvane-e2e-driver || Fail "no null sink: $(pw-cli ls Node)"
StartClient following 30 I420 node.group=zelvane-e2e
Following=$ClientPid
ShotWait 20 GraphShows '+ Zelvan' || Fail "pw-top does not show the program's node following the null sink"
ClientEnds "$Following" following 30
SnakeFrames following || Fail "the client of the following node gets no snake picture ($Dark, $Lit)"
Note "the program's node follows another driver: $(FrameCount following) frames"
pw-cli destroy "$(NodeProperties zelvane-e2e-driver | sed -n 's/^\tid \([0-9]*\),.*/\1/p')" >/dev/null 2>&1 || true

# The camera stopped: black pictures keep coming.
ClickCameraIcon
sleep 1
StartClient stopped 8
ClientEnds "$ClientPid" stopped 30
HasFrames stopped 2 ||
    Fail "the client with the camera stopped wrote $(FrameCount stopped) frames; its output: $(cat "$E2eWork/client-stopped.log"); the program's: $(cat "$E2eWork/app.log")"
BlackFrame "$(LastFrame stopped)" || Fail "the picture with the camera stopped is not black ($Dark above 3% grey)"
Note "camera stopped: $(FrameCount stopped) black frames"

# PipeWire killed and started again (what a desktop does when it misbehaves): one line says it went,
# and the node is published again once it is back, with the title still saying so; a client then
# gets the snake picture. WirePlumber ends with PipeWire and is started again too.
ClickCameraIcon
kill -KILL "$PipeWirePid"
wait "$PipeWirePid" 2>/dev/null || true
WaitFor 10 grep -q '^zelvane: PipeWire went away' "$E2eWork/app.log" ||
    Fail "no line says PipeWire went away; output: $(cat "$E2eWork/app.log")"
setsid pipewire >"$E2eWork/pipewire-again.log" 2>&1 &
PipeWirePid=$!
StopWhenDone "$PipeWirePid"
WaitFor 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || Fail "PipeWire did not start again: $(cat "$E2eWork/pipewire-again.log")"
wireplumber >"$E2eWork/wireplumber-again.log" 2>&1 &
StopWhenDone $!
WaitFor 10 SessionManagerUp || Fail "WirePlumber did not start again: $(cat "$E2eWork/wireplumber-again.log")"
WaitFor 10 NodeProperties Zelvane || Fail "the node Zelvane is not published again after PipeWire came back; output: $(cat "$E2eWork/app.log")"
grep -q '^zelvane: PipeWire is back' "$E2eWork/app.log" || Fail "no line says the camera is shared again; output: $(cat "$E2eWork/app.log")"
[ "$(Title)" = "Zelvane: shared as a camera" ] || Fail "the title is \"$(Title)\" after PipeWire came back"
StartClient restarted 30
ClientEnds "$ClientPid" restarted 30
SnakeFrames restarted || Fail "the client after PipeWire came back gets no snake picture ($Dark, $Lit)"
Note "PipeWire killed and started again: the node is back, a client got $(FrameCount restarted) frames; $(grep -c '^zelvane: PipeWire' "$E2eWork/app.log") lines said so"

# Esc with a client taking frames: status 0, the node gone, and the client's stream ended by the
# session manager (the client asked not to be moved to another camera), with no frames after.
# gst-launch-1.0 itself does not exit: the pipewiresrc of PipeWire 0.3.65 waits for frames on a
# stream that is gone, so the script ends it.
StartClient last 0
Last=$ClientPid
WaitFor 20 HasFrames last 5 || Fail "the last client got no frames; output: $(cat "$E2eWork/client-last.log")"
ClientUnlinked && Fail "the client taking frames shows no link: $(pw-link -l)"
ClientNodeGone && Fail "the client taking frames has no node: $(pw-cli ls Node)"
PressKey Escape
EndsWithStatusZero 5 Esc
Note "Esc: the program ended after ${ClosedAfterMs} ms with status 0"
WaitFor 5 NodeGone || Fail "the node Zelvane is still there after the program ended"
WaitFor 5 ClientUnlinked || Fail "the client is still linked after the program ended: $(pw-link -l)"
WaitFor 5 ClientNodeGone || Fail "the client's stream was not ended after the program ended: $(pw-cli ls Node)"
Received=$(FrameCount last)
sleep 1
[ "$(FrameCount last)" -le $(( Received + 1 )) ] || Fail "the client got frames after the program ended"
kill -0 "$Last" 2>/dev/null || Note "the client ended by itself"
kill "$Last" 2>/dev/null || true
wait "$Last" 2>/dev/null || true
Note "the last client got $(FrameCount last) frames, none after the end"
echo "PASS: virtual-camera"
