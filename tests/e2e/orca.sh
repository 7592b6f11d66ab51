#!/usr/bin/env bash
# The window as a blind user hears it: Orca, the screen reader of Debian's desktops, run against
# the real program in a session of the script's own (a D-Bus session bus, at-spi2-core's
# accessibility bus, speech-dispatcher with its dummy output module), with Orca's debug log as the
# record of every phrase it speaks. Orca starts first and turns accessibility on; the program is
# started after it, as a user's would be, and Qt starts its bridge because the accessibility bus
# says a screen reader is on. Keys are typed with xdotool; each check waits for the phrase in the
# log, by its meaning (the name and the state, the mode, the text), not Orca's whole sentence.
#
# - Tab to each icon: its name, role and on/off state.
# - Space on Camera, Snake view and Front or back camera: the new state.
# - The capture-mode panel: the mode on opening, and the new mode at each arrow key.
# - The about text: reached when it opens, its lines read by say-all and by flat review.
# - Back in the window after another one was active: the focused control.
# - A click on an icon while Orca's focus is on it: the toolbar stays and Space still works.
#
# Needs orca, speech-dispatcher, at-spi2-core, dbus-daemon and x11-utils (xmessage) besides the X11
# packages.
#
# Usage: orca.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"
source "$(dirname "$0")/session-services.sh"
source "$(dirname "$0")/accessibility-session.sh"

command -v orca >/dev/null || Fail "orca is not installed"
command -v speech-dispatcher >/dev/null || Fail "speech-dispatcher is not installed"
OrcaLog="$E2eWork/orca-debug.log"

# StartSpeech: speech-dispatcher on a socket of the session's own, speaking through its dummy
# module into ALSA's null device (the machine may have no sound), which reports each message
# spoken at once: Orca's say-all goes on from one sentence to the next on that report.
StartSpeech() {
    local Config="$XDG_CONFIG_HOME/speech-dispatcher"
    mkdir -p "$Config" "$E2eWork/speechd"
    cat >"$Config/speechd.conf" <<CONF
LogLevel 3
LogDir "$E2eWork/speechd"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
CONF
    export SPEECHD_ADDRESS="unix_socket:$XDG_RUNTIME_DIR/speechd.sock"
    speech-dispatcher --run-single --timeout 0 --config-dir "$Config" \
        --communication-method unix_socket --socket-path "$XDG_RUNTIME_DIR/speechd.sock" \
        >"$E2eWork/speechd.log" 2>&1 &
    StopWhenDone $!
    WaitFor 10 test -S "$XDG_RUNTIME_DIR/speechd.sock" || Fail "speech-dispatcher did not start: $(cat "$E2eWork/speechd.log")"
}

# StartOrca: Orca with preferences of its own (no key echo, so that the log holds what the program
# makes it say) and its debug log, written a line at a time so that a phrase is in the file as soon
# as it is spoken (Orca opens it with Python's block buffering).
StartOrca() {
    local Prefs="$E2eWork/orca-prefs"
    mkdir -p "$Prefs"
    cat >"$Prefs/user-settings.conf" <<CONF
{
    "general": {"enableKeyEcho": false, "enableTutorialMessages": false,
                "speechServerFactory": "orca.speechdispatcherfactory",
                "startingProfile": ["Default", "default"]},
    "pronunciations": {},
    "keybindings": {},
    "profiles": {"default": {"profile": ["Default", "default"]}}
}
CONF
    # Orca starts only while no other Orca of the same user runs, on the whole machine: another
    # test's is waited for.
    OtherOrca() { pgrep -u "$(id -u)" -x orca >/dev/null; }
    if OtherOrca; then
        Note "waiting for another Orca to end"
        WaitFor 900 sh -c "! pgrep -u $(id -u) -x orca" || Fail "another Orca kept running"
    fi
    /usr/bin/python3 - "$OrcaLog" --user-prefs "$Prefs" --debug --debug-file "$OrcaLog" >"$E2eWork/orca.log" 2>&1 <<'PY' &
import builtins, runpy, sys
Log = sys.argv[1]
RealOpen = builtins.open
def LineBuffered(File, Mode="r", *Rest, **Named):
    if File == Log and "w" in Mode:
        Named["buffering"] = 1
    return RealOpen(File, Mode, *Rest, **Named)
builtins.open = LineBuffered
sys.argv = ["orca"] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
PY
    StopWhenDone $!
    WaitFor 30 grep -q "SPEECH OUTPUT:" "$OrcaLog" ||
        Fail "Orca did not start: $(tail -n 5 "$E2eWork/orca.log")"
    WaitFor 10 test "$(A11yStatus IsEnabled)" = true || Fail "Orca did not turn accessibility on"
    Note "Orca running; accessibility on"
}

# Spoken: the phrases Orca spoke since the last Mark, one a line (a say-all's sentences, which go to
# speech-dispatcher another way, by their first line).
Marked=0
Mark() { Marked=$(wc -l <"$OrcaLog"); }
Spoken() {
    # Each line: SPEECH OUTPUT: 'PHRASE', then the voice's name and settings.
    tail -n +"$(( Marked + 1 ))" "$OrcaLog" |
        sed -n -E -e "s/.*SPEECH OUTPUT: '(.*)'( voice=[a-z]+)? ?(\{.*\})?\$/\1/p" \
            -e "s/.*SAY ALL: \[[^]]*\] '(.*)' \([0-9]+-[0-9]+, current: [0-9]+\)\$/\1/p" \
            -e "s/.*SAY ALL: \[[^]]*\] '([^']*)\$/\1/p"
}
# Heard SECONDS PATTERN...: waits (Orca's debug logging makes it slow, the more so under load) until
# Orca has spoken, since the last Mark, a phrase matching each
# extended regular expression (case-insensitive), in any order.
Heard() {
    local Seconds=$1
    shift
    AllSpoken() {
        local Pattern Said
        Said=$(Spoken)
        for Pattern in "$@"; do
            grep -Eqi -- "$Pattern" <<<"$Said" || return 1
        done
    }
    WaitFor "$Seconds" AllSpoken "$@"
}
# Expect WHAT PATTERN...: Heard with a generous bound; what Orca did not say is noted and the test
# goes on, to fail at the end with every phrase missed.
Missed=()
Expect() {
    local What=$1
    shift
    if Heard 60 "$@"; then
        Note "Orca said $What: $(Spoken | paste -sd '|')"
    else
        Note "MISSED: Orca did not say $What; it said: $(Spoken | paste -sd '|')"
        Missed+=("$What")
    fi
}
# IconsGone: the about icon is no longer among the window's controls (read with pyatspi).
IconsGone() {
    local Tree
    Tree=$(timeout 30 /usr/bin/python3 "$E2eDir/atspi.py" tree 2>>"$E2eWork/atspi.log") || return 1
    ! grep -q '|About Zelvane|' <<<"$Tree"
}
# Key KEY...: types the keys into whatever window is active.
Key() { xdotool key --clearmodifiers "$@"; }

StartX 1280x1024
StartAccessibility
StartSpeech
StartOrca
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
Mark
cat "$E2eDir/../lsan-suppressions.txt" "$E2eDir/orca-lsan-suppressions.txt" >"$E2eWork/lsan-suppressions.txt"
E2eLsanSuppressions="$E2eWork/lsan-suppressions.txt"
StartApp "$Program"
WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
timeout 10 xdotool windowactivate --sync "$E2eWindow" >/dev/null 2>&1 || Note "could not activate the window"
Expect "the window's name" "Zelvane"
# Presses in the first half second after start are not taken.
sleep 1

# Tab through the toolbar: each icon's name, role and state.
Mark
Key Tab
Expect "the front/back icon with its state" "Front or back camera.*(check box|toggle button).*(not checked|not pressed)"
Mark
Key Tab
Expect "the camera icon with its state" "Camera.*(check box|toggle button).*(not checked|not pressed)"
Mark
Key Tab
Expect "the capture-mode icon" "Capture mode.*button"
Mark
Key Tab
Expect "the snake-view icon with its state" "Snake view.*(check box|toggle button).*(checked|pressed)"
Mark
Key Tab
Expect "the about icon" "About Zelvane.*button"

# Space on the toggles: the new state.
Mark
Key Shift+Tab Shift+Tab Shift+Tab
Expect "the camera icon again" "^Camera"
# The program takes a press on an icon only half a second after the one before.
Mark
sleep 0.6
Key space
Expect "the camera's new state" "^(checked|pressed)$"
Mark
Key Tab Tab
Expect "the snake-view icon again" "^Snake view"
Mark
sleep 0.6
Key space
Expect "the snake view's new state" "^not (checked|pressed)$"
Mark
Key Shift+Tab Shift+Tab Shift+Tab
Expect "the front/back icon again" "^Front or back camera"
Mark
sleep 0.6
Key space
Expect "the front/back icon's new state" "^(checked|pressed)$"

# A click while Orca's focus is on an icon: the toolbar stays (the program's hold is 4 s; it is
# watched for twice that), and Space still acts on the focused icon.
xdotool mousemove --sync $(( ClientX + 320 )) $(( ClientY + 400 )) click 1
if WaitFor 10 IconsGone; then
    Note "MISSED: the toolbar went while Orca's focus was on the front/back icon"
    Missed+=("the toolbar kept under Orca's focus")
fi
Mark
sleep 0.6
Key space
Expect "the front/back icon's state after the click" "^not (checked|pressed)$"

# The capture-mode panel: the mode it selects, on opening and at each arrow.
Mark
Key Tab Tab
Expect "the capture-mode icon again" "^Capture mode"
Mark
sleep 0.6
Key space
Expect "the mode selected on opening" "Capture mode.*width = [0-9]+, height = [0-9]+"
Opening=$(Spoken | { grep -Eo "width = [0-9]+, height = [0-9]+" || true; } | tail -n 1)
Mark
Key Right
Expect "the next mode" "width = [0-9]+, height = [0-9]+"
Second=$(Spoken | { grep -Eo "width = [0-9]+, height = [0-9]+" || true; } | tail -n 1)
[ "$Second" != "$Opening" ] || Fail "the mode said after Right is the one said on opening ($Opening)"
Mark
Key Left
Expect "the mode selected before" "$Opening"
Note "modes said: $Opening, $Second, $Opening"
# Tab to the picture, whose press closes the panel.
Mark
Key Tab Tab
Expect "the picture" "Camera picture"
Mark
Key space
Heard 20 "." || true

# The about text: focused when it opens, read by say-all (the keypad's plus) and flat review (the
# keypad's Home and Up, previous and current line, with Num Lock off as Orca's desktop layout has
# them).
Mark
Key Tab Tab Tab Tab Tab
Expect "the about icon again" "^About Zelvane"
Mark
sleep 0.6
Key space
Expect "the about text on opening" "About Zelvane" "Zelvane v"
Mark
Key KP_Add
Expect "the about text by say-all, to its end" "Zelvane v" "Press Esc to exit program" "GNOME/librsvg"
About=$(Spoken)
Mark
Key KP_Up
Expect "a line of the about text by flat review" "."
Line=$(Spoken | tail -n 1)
Mark
Key KP_Home
Expect "the line before it by flat review" "."
Before=$(Spoken | tail -n 1)
[ "$Before" != "$Line" ] || Note "MISSED: flat review's previous line is the same line ($Line)"
[ "$Before" != "$Line" ] || Missed+=("another line by flat review")
grep -qF -- "$Line" <<<"$About" && grep -qF -- "$Before" <<<"$About" ||
    { Note "MISSED: flat review read lines that are not the about text's"; Missed+=("the about text's lines by flat review"); }

# Back in the window after another one, switched by Alt+Tab as a user does (openbox's key): the
# focused control is said.
xmessage -name other -geometry 200x100+900+700 "Another window" &
StopWhenDone $!
Other=$(timeout 10 xdotool search --sync --onlyvisible --name '^other$' | head -n 1) || Fail "no other window"
ActiveIs() { [ "$(xdotool getactivewindow)" = "$1" ]; }
WaitFor 10 ActiveIs "$E2eWindow" || timeout 10 xdotool windowactivate --sync "$E2eWindow" >/dev/null 2>&1 || true
Mark
Key alt+Tab
WaitFor 60 ActiveIs "$Other" || Fail "Alt+Tab did not activate the other window"
# Orca has taken the window's deactivation before the way back.
OrcaTook() { tail -n +"$(( Marked + 1 ))" "$OrcaLog" | grep -q "OBJECT EVENT: $1"; }
WaitFor 60 OrcaTook window:deactivate || Fail "Orca did not hear the window's deactivation"
Mark
Key alt+Tab
WaitFor 60 ActiveIs "$E2eWindow" || Fail "Alt+Tab did not activate the window again"
Expect "the focused control on coming back" "About Zelvane"

Key Escape
EndsWithStatusZero 10 Esc
[ ${#Missed[@]} -eq 0 ] || Fail "Orca did not say: $(printf '%s; ' "${Missed[@]}")"
echo "PASS: orca"
