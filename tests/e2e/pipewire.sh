#!/usr/bin/env bash
# Cameras on PipeWire, with the real cameras (not the built-in test camera) in a session of the
# script's own: a D-Bus session bus, PipeWire and WirePlumber, all in the private runtime folder of
# the X session, with private configuration and state folders. The cameras are PipeWire's test
# source (snow below colour bars, so the snake picture is lit where the snow is), which offers
# every size and rate, and at one point a GStreamer test source that offers 320 x 240 only.
#
# - PipeWire not answering (stopped) when the program starts: the listing gives up with one line
#   and the window comes; a click on the camera icon then says once more that the cameras could not
#   be listed (how long it took is printed), and Enter still takes the window to full screen and
#   back, all while PipeWire stays stopped. Once it answers, a click without a camera changes
#   nothing.
# - A camera made after the start is found by the next click, which starts it: the snake picture.
# - The camera removed while it runs: within a second one line on standard error says it was
#   unplugged, and the icon shows the stopped camera. So also after a replug and a click, and after
#   a switch to the back camera. Another camera removed, or made, while one runs changes nothing.
# - Two cameras made out of their name order ("cam2" first): the front camera is still the first
#   by name, and the front/back icon goes from one to the other; the back camera unplugged and
#   plugged back in is started by the next click (the back camera stays selected).
# - Another client takes frames from the camera the program shows: it gets all of them in time,
#   and the program's picture keeps changing while it runs and after it ended.
# - A mode chosen in the capture-mode panel: the camera runs in it, and again after the camera was
#   unplugged and plugged back in (the same name, description and modes).
# - Another camera under the old name that offers 320 x 240 only: the next click starts it at once
#   at 320 x 240, and the panel lists its mode only.
# - Esc ends the program with status 0.
#
# Usage: pipewire.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"
source "$(dirname "$0")/camera-checks.sh"
source "$(dirname "$0")/session-services.sh"

# MakeCamera NAME DESCRIPTION: a video source node of PipeWire's test source, kept after pw-cli
# ends.
MakeCamera() {
    pw-cli create-node spa-node-factory "{ factory.name=videotestsrc library.name=videotestsrc/libspa-videotestsrc
        node.name=$1 node.description=\"$2\" media.class=Video/Source media.role=Camera object.linger=true }" \
        >"$E2eWork/pw-cli.log" 2>&1 || Fail "pw-cli could not make the camera: $(cat "$E2eWork/pw-cli.log")"
    WaitFor 10 FindNode "$1" || Fail "no node $1 after pw-cli made it"
    Note "camera $1 is node $(FindNode "$1")"
}

# ProvideCamera NAME DESCRIPTION: a video source node that offers 320 x 240 (YUY2, 30 frames a
# second) only, provided by a GStreamer pipeline that runs until the end; sets ProviderPid.
ProvideCamera() {
    gst-launch-1.0 -q videotestsrc is-live=true ! video/x-raw,format=YUY2,width=320,height=240,framerate=30/1 ! \
        pipewiresink mode=provide \
        "stream-properties=p,node.name=$1,node.description=\"${2// /\\ }\",media.class=Video/Source,media.role=Camera" \
        >"$E2eWork/provider.log" 2>&1 &
    ProviderPid=$!
    StopWhenDone "$ProviderPid"
    WaitFor 10 FindNode "$1" || Fail "no node $1 from the GStreamer pipeline; output: $(cat "$E2eWork/provider.log")"
    Note "camera $1 (320 x 240 only) is node $(FindNode "$1")"
}

# FindNode NAME: prints the ids of the nodes called NAME, one a line; false when there is none.
FindNode() {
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

# Lines of the program's standard error saying that the cameras could not be listed.
ListingLines() {
    grep -c '^zelvane: the cameras could not be listed' "$E2eWork/app.log" || true
}

# ListingLinesAre COUNT
ListingLinesAre() {
    [ "$(ListingLines)" -eq "$1" ]
}

# ClickAt X Y: a click at X,Y of the client area. The move waits until the pointer is there, which
# it never is when it is there already (xdotool then waits 15 s for a motion that does not come).
ClickAt() {
    local X=$(( ClientX + $1 )) Y=$(( ClientY + $2 ))
    [ "$(xdotool getmouselocation | sed 's/ screen:.*//')" = "x:$X y:$Y" ] || xdotool mousemove --sync "$X" "$Y"
    xdotool click 1
}

# ClickIcon X Y: a click on the picture first brings the icons up (they fade out four seconds
# after the last click), then, once a click counts again half a second later, on the icon whose
# middle is at X,Y of the client area.
ClickIcon() {
    ClickAt 40 40
    sleep 0.6
    ClickAt "$1" "$2"
}

# ShowIcons: a click on the picture brings the icons up for another four seconds (after a panel
# was closed, or long after the last click, they are hidden).
ShowIcons() {
    ClickAt 40 40
    sleep 0.3
}

ClickCameraIcon() { ClickIcon 320 192; }
ClickSwitchIcon() { ClickIcon 192 192; }
ClickSettingsIcon() { ClickIcon 448 192; }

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
        Fail "the stream is not linked to $1 within 10 s of $2 but to: $(FeedingNodes zelvane | tr '\n' ' '); links: $(pw-link -l); output: $(cat "$E2eWork/app.log")"
    Note "the stream is linked to $1 after $2"
}

# StreamSize: the frame size ("640x480") of the format on the link into the program's stream.
StreamSize() {
    local Node Link
    Node=$(FindNode zelvane | tail -n 1) || return 1
    Link=$(pw-cli ls Link | awk -v Input="link.input.node = \"$Node\"" '
        /^\tid / { Id = $2 + 0 }
        index($0, Input) { print Id; exit }')
    [ -n "$Link" ] || return 1
    pw-cli info "$Link" | awk '$1 == "Rectangle" { print $2; exit }'
}

StreamSizeIs() {
    [ "$(StreamSize)" = "$1" ]
}

# AwaitStreamSize SIZE WHAT: the program's stream runs at SIZE ("800x600") within 10 s of WHAT.
AwaitStreamSize() {
    WaitFor 10 StreamSizeIs "$1" || Fail "the stream does not run at $1 within 10 s of $2 but at: $(StreamSize || true)"
    Note "the stream runs at $1 after $2"
}

# ShotWithIcons SHOT: a screenshot with the icons up, so that the camera icon can be read.
ShotWithIcons() {
    ShowIcons
    Shot "$1"
}

# SnakeShown SHOT: the snake picture of the test source: the still bars black, the snow lit.
SnakeShown() {
    ShotWithIcons "$1"
    Dark=$(LitShare "$1" 8)
    Lit=$(LitShare "$1" 30)
    Below "$Dark" 0.5 && Above "$Lit" 0.005 && [ "$(IconShows "$1")" = camera_on ]
}

# AwaitSnake SHOT WHAT: the snake picture within 10 s of WHAT; sets SnakeAfterMs to how long it
# took.
AwaitSnake() {
    local Start
    Start=$(date +%s%N)
    ShotWait 10 SnakeShown "$1" ||
        Fail "no snake picture within 10 s of $2 ($Dark of it above 8% grey, $Lit above 30%, icon $(IconShows "$1")); output: $(cat "$E2eWork/app.log")"
    SnakeAfterMs=$(( ($(date +%s%N) - Start) / 1000000 ))
    Note "snake picture after $2: $Dark of it above 8% grey, $Lit above 30%"
}

# RemoveRunningCamera NAME DESCRIPTION WHAT: removes the node NAME, which the program shows, and
# checks what the program says and shows: one line, within a second, that the camera DESCRIPTION
# was unplugged, and the icon of the stopped camera.
RemoveRunningCamera() {
    local Id Before Start Said End Line
    Id=$(FindNode "$1" | tail -n 1) || Fail "no node $1 to remove"
    Before=$(StoppedLines)
    pw-cli destroy "$Id" >"$E2eWork/pw-cli.log" 2>&1 || Fail "pw-cli could not remove $1: $(cat "$E2eWork/pw-cli.log")"
    Start=$(date +%s%N)
    WaitFor 10 MoreStoppedLinesThan "$Before" ||
        Fail "nothing said the camera stopped within 10 s of its removal $3; output: $(cat "$E2eWork/app.log")"
    End=$(date +%s%N)
    Said=$(( (End - Start) / 1000000 ))
    Line=$(grep '^zelvane: the camera .* stopped: ' "$E2eWork/app.log" | tail -n 1)
    Note "the program said the camera stopped ${Said} ms after its removal $3: $Line"
    [ "$Line" = "zelvane: the camera \"$2\" stopped: it was unplugged" ] ||
        Fail "the line does not say that \"$2\" was unplugged; output: $(cat "$E2eWork/app.log")"
    [ "$Said" -le 1000 ] || Fail "the removal $3 was told ${Said} ms after it, not within a second"
    ShotWait 10 IconShowsStopped "camera-removed" || Fail "the camera icon does not show the stopped camera after the removal $3"
    [ "$(StoppedLines)" -eq $(( Before + 1 )) ] || Fail "more than one line for one removal; output: $(cat "$E2eWork/app.log")"
}

# RemoveOtherCamera NAME RUNNING: removes the node NAME while the program shows RUNNING, which goes
# on: no line, the stream still linked to RUNNING, the picture still changing.
RemoveOtherCamera() {
    local Id Before
    Id=$(FindNode "$1" | tail -n 1) || Fail "no node $1 to remove"
    Before=$(StoppedLines)
    pw-cli destroy "$Id" >"$E2eWork/pw-cli.log" 2>&1 || Fail "pw-cli could not remove $1: $(cat "$E2eWork/pw-cli.log")"
    PictureChanges pipewire-other-removed "after $1 was removed"
    [ "$(StoppedLines)" -eq "$Before" ] || Fail "the removal of $1 stopped the camera shown; output: $(cat "$E2eWork/app.log")"
    StreamFrom "$2" || Fail "the stream is not linked to $2 after $1 was removed; links: $(pw-link -l)"
}

IconShowsStopped() {
    ShotWithIcons "$1"
    [ "$(IconShows "$1")" = camera_off ]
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
    StopWhenDone "$ClientPid"
    ClientStart=$(date +%s%N)
}

# ClientEndsWell: the client ends by itself, after all its frames (status 0).
ClientEndsWell() {
    local Status=0
    WaitFor 40 sh -c "! kill -0 $ClientPid" || Fail "the other client is still running 40 s after its start"
    wait "$ClientPid" || Status=$?
    [ "$Status" -eq 0 ] ||
        Fail "the other client ended with status $Status (124: killed after 30 s, before its last frame); output: $(cat "$E2eWork/client.log")"
}

# The capture-mode panel in the 640 x 480 client area: the label (280 x 17) at 180,201 above the
# trackbar, which spans x 180 to 460 at y 240 (its thumb, 20 wide, travels from 190 to 450), and
# OK below at 320,280. PipeWire's test source offers every size: the panel lists the seven common
# ones up to 1080 lines, the largest at the right end, 1920 x 1080, 1280 x 960, 1280 x 720,
# 1024 x 768, 800 x 600, 640 x 480 and 320 x 240 at the left end.
TrackAt() { echo $(( 190 + 260 * $1 / 6 + 10 )); } # a little right of position $1 (0 to 6)

# LabelShot SHOT: the panel's label alone, cropped from a new screenshot, as SHOT-label.png.
LabelShot() {
    Shot "$1"
    convert "$E2eShots/$1.png" -crop "280x17+$(( ClientX + 180 ))+$(( ClientY + 201 ))" +repage "$E2eShots/$1-label.png"
}

# SameLabel A B: whether the label crops of LabelShot A and B are alike pixel for pixel.
SameLabel() {
    [ "$(compare -metric AE "$E2eShots/$1-label.png" "$E2eShots/$2-label.png" null: 2>&1)" = 0 ]
}

# PanelShown SHOT: the panel's label box (light grey) is drawn.
PanelShown() {
    Shot "$1"
    Above "$(convert "$E2eShots/$1.png" -crop "260x12+$(( ClientX + 190 ))+$(( ClientY + 204 ))" +repage \
        -colorspace gray -format '%[fx:mean]' info:)" 0.6
}

# OpenPanel SHOT: the settings icon opens the panel.
OpenPanel() {
    ClickSettingsIcon
    ShotWait 10 PanelShown "$1" || Fail "the capture-mode panel is not shown after a click on the settings icon"
}

StartX 1280x1024
StartPipeWire

# PipeWire stopped from before the start: the program's first listing waits on it.
kill -STOP "$PipeWirePid"
Note "PipeWire stopped"
E2eCamera="" StartApp "$Program"
WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
WaitFor 10 ListingLinesAre 1 || Fail "the listing at the start did not say once that the cameras could not be listed; output: $(cat "$E2eWork/app.log")"
# Presses in the first half second after start are not taken.
sleep 1
ReadGeometry
ClickCameraIcon
Clicked=$(date +%s%N)
WaitFor 10 ListingLinesAre 2 ||
    Fail "the click with PipeWire stopped did not say once that the cameras could not be listed; output: $(cat "$E2eWork/app.log")"
Note "with PipeWire stopped, the click said after $(( ($(date +%s%N) - Clicked) / 1000000 )) ms: $(tail -n 1 "$E2eWork/app.log")"
PressKey Return
WaitFor 10 ClientCovers 0 0 1280 1024 || Fail "Enter did not take the window to full screen while PipeWire was stopped: $(DescribeGeometry)"
Shot pipewire-stopped-full-screen
PressKey Return
WaitFor 10 ClientIs 640 480 || Fail "Enter did not bring the window back from full screen while PipeWire was stopped: $(DescribeGeometry)"
ReadGeometry
Note "Enter took the window to full screen and back while PipeWire was stopped"
kill -CONT "$PipeWirePid"
Note "PipeWire answers again"

# No camera yet: the click keeps the toolbar up and nothing else.
Lines=$(wc -l <"$E2eWork/app.log")
ClickCameraIcon
sleep 0.6
Shot pipewire-no-camera
[ "$(wc -l <"$E2eWork/app.log")" -eq "$Lines" ] || Fail "the click without a camera said something: $(cat "$E2eWork/app.log")"
[ "$(IconShows pipewire-no-camera)" = camera_off ] || Fail "the camera icon shows a running camera without a camera"

MakeCamera zelvane-e2e-cam1 "Camera 1"
ClickCameraIcon
AwaitSnake pipewire-plugged-in "the click after the camera appeared"
RemoveRunningCamera zelvane-e2e-cam1 "Camera 1" "after the first start"

# The camera back as a new node, with a second camera made before it: the next click finds them
# and starts the front camera, the first by name.
MakeCamera zelvane-e2e-cam2 "Camera 2"
MakeCamera zelvane-e2e-cam1 "Camera 1"
ClickCameraIcon
AwaitStreamFrom zelvane-e2e-cam1 "the click after the cameras appeared, camera 2 first"
AwaitSnake pipewire-plugged-in-again "the click after the cameras appeared"
RemoveRunningCamera zelvane-e2e-cam1 "Camera 1" "after a replug and a click"
MakeCamera zelvane-e2e-cam1 "Camera 1"
ClickCameraIcon
AwaitStreamFrom zelvane-e2e-cam1 "the click after the front camera came back"

# The other camera removed and made again while the front camera runs: the front camera goes on.
RemoveOtherCamera zelvane-e2e-cam2 zelvane-e2e-cam1
MakeCamera zelvane-e2e-cam2 "Camera 2"
AwaitStreamFrom zelvane-e2e-cam1 "the second camera appeared"

# Without a reported position the back camera is the second by name: the front/back icon goes to
# it; unplugged there, the next click starts it again once it is back.
ClickSwitchIcon
AwaitStreamFrom zelvane-e2e-cam2 "the click on the front/back icon"
AwaitSnake pipewire-back-camera "the switch to the back camera"
RemoveRunningCamera zelvane-e2e-cam2 "Camera 2" "after a switch to the back camera"
MakeCamera zelvane-e2e-cam2 "Camera 2"
ClickCameraIcon
AwaitStreamFrom zelvane-e2e-cam2 "the click after the back camera came back"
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

# A mode of the panel's choosing: the thumb to the left end (the label of 320 x 240, kept to
# compare with later), then on 800 x 600, and OK.
AwaitStreamSize 640x480 "the front camera started in its default mode"
OpenPanel pipewire-panel
ClickAt "$(TrackAt 0)" 240
sleep 0.3
LabelShot pipewire-panel-320x240
ClickAt "$(TrackAt 2)" 240
sleep 0.3
LabelShot pipewire-panel-800x600
SameLabel pipewire-panel-320x240 pipewire-panel-800x600 && Fail "the label did not change when the thumb moved"
ClickAt 320 280
AwaitStreamSize 800x600 "OK in the panel"
AwaitSnake pipewire-mode-chosen "OK in the panel"

# The same camera unplugged and plugged back in: the next click starts it in the mode chosen.
RemoveRunningCamera zelvane-e2e-cam1 "Camera 1" "in the chosen mode"
MakeCamera zelvane-e2e-cam1 "Camera 1"
ClickCameraIcon
AwaitStreamFrom zelvane-e2e-cam1 "the click after the camera came back"
AwaitStreamSize 800x600 "the click after the camera came back"
AwaitSnake pipewire-mode-kept "the click after the camera came back"

# Another camera under the old name and description, offering 320 x 240 only: the next click
# starts it at 320 x 240 (the camera's own modes, read afresh), with no failed start.
RemoveRunningCamera zelvane-e2e-cam1 "Camera 1" "before another camera took its name"
ProvideCamera zelvane-e2e-cam1 "Camera 1"
ClickCameraIcon
AwaitStreamFrom zelvane-e2e-cam1 "the click after the other camera appeared"
AwaitSnake pipewire-other-camera "the click after the other camera appeared"
Note "the other camera's snake picture came ${SnakeAfterMs} ms after its link"
AwaitStreamSize 320x240 "the click after the other camera appeared"
PictureChanges pipewire-other-camera-runs "from the other camera"
grep -q ' did not start: ' "$E2eWork/app.log" && Fail "a start failed: $(cat "$E2eWork/app.log")"
# The panel lists its one mode: the label reads 320 x 240, also after the thumb is pulled to the
# right end (where the other camera's largest mode was).
OpenPanel pipewire-other-panel
LabelShot pipewire-other-panel
SameLabel pipewire-panel-320x240 pipewire-other-panel || Fail "the panel's label does not read the other camera's 320 x 240"
ClickAt 455 240
sleep 0.3
LabelShot pipewire-other-panel-right
SameLabel pipewire-panel-320x240 pipewire-other-panel-right ||
    Fail "with the thumb at the right end the panel's label does not read the other camera's only mode"
Note "the panel lists the other camera's only mode, 320 x 240"

PressKey Escape
EndsWithStatusZero 5 Esc
Note "Esc: the program ended after ${ClosedAfterMs} ms with status 0"
echo "PASS: pipewire"
