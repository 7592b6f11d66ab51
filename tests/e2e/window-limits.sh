#!/usr/bin/env bash
# The real window pushed as a hostile desktop would, under Xvfb with openbox and the test camera:
# - Enter in bursts at key-repeat rates (held down): after each burst the window rests in the
#   state the count of presses gives, full screen after an odd count, the framed 640 x 480 window
#   after an even one;
# - the window sized to 32767 x 32767 (as a window manager or a script may): the program's memory
#   grows by no more than a few screens' worth and Esc still ends it;
# - Ctrl+S held down in the largest capture mode: every picture asked for is saved or refused in
#   one line each, and the window keeps answering throughout.
# The longest time the window took to answer a window-manager ping (main-thread-gaps.py) is measured
# over the Enter bursts and over the Ctrl+S burst, and printed.
#
# Usage: window-limits.sh PATH-TO-ZELVANE [PART...]
# PART is enter, huge or save; all three unless named.
# Needs python3-xlib besides the X11 packages.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PATH-TO-ZELVANE [enter|huge|save]..." >&2; exit 2; }
Program=$1
shift
Parts=" ${*:-enter huge save} "
Part() { [[ $Parts == *" $1 "* ]]; }
source "$(dirname "$0")/x11-session.sh"
source "$(dirname "$0")/camera-checks.sh"

ScreenWidth=1280
ScreenHeight=1024
Tolerance=2

GapsPid=""
# StartGaps NAME: measures, until StopGaps, how long the window takes to answer.
StartGaps() {
    GapsFile="$E2eWork/gaps-$1"
    /usr/bin/python3 "$E2eDir/main-thread-gaps.py" "$E2eWindow" "$GapsFile" &
    GapsPid=$!
}
# StopGaps: sets Longest (ms) and Pings from the measurement StartGaps began.
StopGaps() {
    kill -TERM "$GapsPid"
    wait "$GapsPid" || Fail "the ping measurement failed"
    GapsPid=""
    read -r _ Longest _ Pings _ Unanswered <"$GapsFile"
}
StopGapsAtExit() { [ -z "$GapsPid" ] || kill "$GapsPid" 2>/dev/null || true; }
trap 'StopGapsAtExit; E2eCleanup' EXIT

FullScreen() { ClientCovers 0 0 $ScreenWidth $ScreenHeight; }
NormalWindow() {
    ReadGeometry
    [ "$ClientWidth" -eq 640 ] && [ "$ClientHeight" -eq 480 ] && [ "$FrameTop" -gt 0 ]
}
# Settled STATE: the window is in STATE (FullScreen or NormalWindow) and stays there for a second.
Settled() {
    "$1" || return 1
    sleep 1
    "$1"
}

export XDG_PICTURES_DIR="$E2eWork/Pictures"
StartX "${ScreenWidth}x${ScreenHeight}"
StartApp "$Program"
WaitFor 10 OuterCentred $ScreenWidth $ScreenHeight $Tolerance || true
WaitFor 10 NormalWindow || Fail "no framed 640x480 window at first: $(DescribeGeometry)"

# --- Enter held down: bursts at key-repeat rates, each followed by the state its count gives.
if Part enter; then
timeout 10 xdotool windowactivate --sync "$E2eWindow" >/dev/null 2>&1 || Note "could not activate the window"
StartGaps enter
Presses=0
for Burst in "9 15" "8 15" "11 25" "6 25" "13 40" "10 40" "7 10" "12 10" "5 60" "4 60" "15 33" "14 33"; do
    read -r Count Delay <<<"$Burst"
    Started=$(date +%s%N)
    xdotool key --clearmodifiers --repeat "$Count" --delay "$Delay" Return
    Presses=$(( Presses + Count ))
    if [ $(( Presses % 2 )) -eq 1 ]; then Want=FullScreen; else Want=NormalWindow; fi
    # Each press waits for the one before it to be carried out: a generous bound for a busy machine.
    WaitFor 90 Settled $Want ||
        Fail "after $Count presses of Enter $Delay ms apart ($Presses in all) the window is not in $Want: $(DescribeGeometry)"
    Note "$Count presses $Delay ms apart ($Presses in all): $Want after $(( ($(date +%s%N) - Started) / 1000000 )) ms"
done
StopGaps
Note "Enter bursts: the longest wait for the window to answer was $Longest ms ($Pings pings)"
NormalWindow || Fail "not back in the framed window after the bursts: $(DescribeGeometry)"
fi

# --- A window of 32767 x 32767: memory bounded by the screens, and the window still answers.
if Part huge; then
ProcessMemoryKb() { sed -n "s/^$1:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$E2eAppPid/status"; }
Before=$(ProcessMemoryKb VmRSS)
xdotool windowsize "$E2eWindow" 32767 32767
WaitFor 15 sh -c "xwininfo -id $E2eWindow | grep -q 'Width: 32767'" ||
    Note "the window was not given 32767 pixels a side: $(xwininfo -id "$E2eWindow" | grep -E 'Width|Height' | tr -s ' \n' ' ')"
ReadGeometry
Note "huge window: $(DescribeGeometry)"
StartGaps huge
sleep 3
StopGaps
Note "huge window: the longest wait for the window to answer was $Longest ms ($Pings pings)"
[ "$Pings" -gt 0 ] && Below "$Longest" 3000 ||
    Fail "the window did not answer for $Longest ms after it was made 32767 x 32767"
After=$(ProcessMemoryKb VmRSS)
Peak=$(ProcessMemoryKb VmHWM)
# A screen of 1280 x 1024 at 4 bytes a pixel is 5 MB; a few of them (the output, the window's own
# store, a copy while drawing) is what the window may cost. 4 GB per 32767 x 32767 buffer is not.
Allowed=$(( 8 * ScreenWidth * ScreenHeight * 4 / 1024 ))
Note "memory: ${Before} kB before, ${After} kB after, peak ${Peak} kB (allowed growth ${Allowed} kB)"
[ $(( Peak - Before )) -le "$Allowed" ] ||
    Fail "the huge window took $(( (Peak - Before) / 1024 )) MB more at its peak, more than $(( Allowed / 1024 )) MB"
xdotool windowsize "$E2eWindow" 640 480
WaitFor 15 NormalWindow || Fail "the window did not come back to 640x480: $(DescribeGeometry)"
fi

# --- Ctrl+S held down in the largest mode (2560 x 1440): the keyboard starts the camera (Tab
# twice to the camera icon, Space) and picks the largest mode in the panel (Tab to the gear,
# Space, End, Tab to OK, Space).
if Part save; then
for Key in Tab Tab space; do PressKey $Key; sleep 0.3; done
sleep 1
for Key in Tab space End Tab space; do PressKey $Key; sleep 0.3; done
WaitFor 20 grep -q . "$E2eWork/app.log" || true
sleep 3
timeout 10 xdotool windowactivate --sync "$E2eWindow" >/dev/null 2>&1 || true
StartGaps save
xdotool key --clearmodifiers --repeat 50 --delay 33 ctrl+s
# Every press is answered by one line: saved, or refused while earlier pictures are written.
Answered() { [ "$(grep -cE '^zelvane: (picture saved to|the picture was not saved)' "$E2eWork/app.log")" -ge 50 ]; }
WaitFor 120 Answered || Fail "not every Ctrl+S was answered within 120 s: $(grep -c 'zelvane:' "$E2eWork/app.log") lines"
StopGaps
Saved=$(grep -c '^zelvane: picture saved to' "$E2eWork/app.log")
Refused=$(grep -c '^zelvane: the picture was not saved' "$E2eWork/app.log" || true)
Files=$(find "$XDG_PICTURES_DIR/Zelvane" -name '*.png' | wc -l)
Note "Ctrl+S held down (50 presses): $Saved saved, $Refused refused, $Files files; the longest wait for the window to answer was $Longest ms ($Pings pings)"
[ "$Files" -eq "$Saved" ] || Fail "$Saved lines say saved, but there are $Files files"
[ "$Saved" -ge 1 ] || Fail "no picture was saved"
Size=$(identify -format '%wx%h' "$(find "$XDG_PICTURES_DIR/Zelvane" -name '*.png' | head -n 1)")
[ "$Size" = 2560x1440 ] || Note "the pictures are $Size, not 2560x1440 (the largest mode was not chosen)"
# The window answered within a generous bound all along: the encoding and the writing are not
# its work. (Encoding 2560 x 1440 pictures on the window's thread kept it from answering for
# seconds on end.)
Below "$Longest" 3000 || Fail "the window did not answer for $Longest ms during the Ctrl+S burst"
fi

PressKey Escape
EndsWithStatusZero 30 Esc
echo "PASS: window-limits"
