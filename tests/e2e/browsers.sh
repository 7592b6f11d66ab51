#!/usr/bin/env bash
# The picture shared as a camera (--virtual-camera) in the browsers a user has: Debian's chromium
# and firefox-esr, each opening a local page (served on 127.0.0.1) that lists the cameras, opens
# "Zelvane snake view", counts its frames with requestVideoFrameCallback and measures them in a
# canvas. The session is a desktop's: a D-Bus session bus, PipeWire, WirePlumber and the real
# xdg-desktop-portal with its permission store, in the X session's private runtime folder; the one
# stand-in is the desktop's permission dialog (org.freedesktop.impl.portal.Access), which grants.
#
# - Each browser lists the camera and gets the snake picture (dark where still, lit where the ball
#   moves); both at once, and the one that stays keeps getting frames while the other leaves and
#   comes back.
# - After a click on the eye icon both get the plain picture; with the camera stopped, black.
# - When the program ends, what each browser's track does is reported (not required: Chromium
#   keeps a live track on a node that is gone).
# The frames a second each browser gets are reported, not checked.
#
# Needs chromium, firefox-esr, xdg-desktop-portal, dbus-bin (dbus-send), python3-dbus and python3-gi besides the
# packages of e2e_virtual_camera. Usage: browsers.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
source "$(dirname "$0")/x11-session.sh"
source "$(dirname "$0")/session-services.sh"
source "$(dirname "$0")/shared-camera.sh"

Page="$E2eDir/browser"
Reports="$E2eWork/reports.jsonl"
Commands="$E2eWork/commands"
mkdir -p "$Commands" "$E2eWork/home"

# StartPortal: the grant-all Access backend, then xdg-desktop-portal finding only that backend
# (its folder of portal descriptions is the script's own, chosen for this desktop's name).
StartPortal() {
    local Name=org.freedesktop.impl.portal.desktop.zelvanetest
    mkdir -p "$E2eWork/portals"
    printf '[portal]\nDBusName=%s\nInterfaces=org.freedesktop.impl.portal.Access;\nUseIn=zelvanetest\n' "$Name" \
        >"$E2eWork/portals/zelvanetest.portal"
    /usr/bin/python3 "$Page/grant-access.py" "$Name" >"$E2eWork/access.log" 2>&1 &
    StopWhenDone $!
    WaitFor 10 grep -q '^ready' "$E2eWork/access.log" || Fail "the Access backend did not start: $(cat "$E2eWork/access.log")"
    XDG_CURRENT_DESKTOP=zelvanetest XDG_DESKTOP_PORTAL_DIR="$E2eWork/portals" \
        /usr/libexec/xdg-desktop-portal --verbose >"$E2eWork/portal.log" 2>&1 &
    StopWhenDone $!
    WaitFor 20 BusHasName org.freedesktop.portal.Desktop || Fail "xdg-desktop-portal did not start: $(cat "$E2eWork/portal.log")"
    WaitFor 20 CameraPresent || Fail "the camera portal does not see the camera: $(cat "$E2eWork/portal.log")"
}

BusHasName() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

CameraPresent() {
    local Reply
    Reply=$(dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
        org.freedesktop.DBus.Properties.Get string:org.freedesktop.portal.Camera string:IsCameraPresent)
    grep -q 'boolean true' <<<"$Reply"
}

StartPageServer() {
    /usr/bin/python3 "$Page/camera-page-server.py" "$E2eWork/port" "$Reports" "$Commands" >"$E2eWork/server.log" 2>&1 &
    StopWhenDone $!
    WaitFor 10 test -s "$E2eWork/port" || Fail "the page server did not start: $(cat "$E2eWork/server.log")"
    PageUrl="http://127.0.0.1:$(cat "$E2eWork/port")/camera-page.html"
}

# The browsers run with a home of the script's own and no network but the page's: background
# networking off, and any other address sent to a proxy that does not exist (both browsers reach
# 127.0.0.1 directly).
StartChromium() {
    HOME="$E2eWork/home" chromium --headless=new --no-sandbox --no-first-run --disable-background-networking \
        --disable-component-update --disable-sync --disable-quic --disable-default-apps --disable-extensions \
        --disable-gpu --proxy-server=127.0.0.1:9 --user-data-dir="$E2eWork/chromium" \
        --enable-features=WebRtcPipeWireCamera --use-fake-ui-for-media-stream \
        --autoplay-policy=no-user-gesture-required --enable-logging=stderr --v=0 \
        --vmodule='*pipewire*=4,*camera_portal*=4,video_capture*=1' \
        "$PageUrl?browser=chromium" >"$E2eWork/chromium.log" 2>&1 &
    ChromiumPid=$!
    StopWhenDone "$ChromiumPid"
}

StartFirefox() {
    local Profile="$E2eWork/firefox"
    mkdir -p "$Profile"
    cat >"$Profile/user.js" <<'PREFS'
user_pref("media.webrtc.camera.allow-pipewire", true);
user_pref("media.navigator.permission.disabled", true);
user_pref("media.autoplay.default", 0);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("app.update.enabled", false);
user_pref("app.update.auto", false);
user_pref("app.normandy.enabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.newtabpage.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("browser.safebrowsing.downloads.enabled", false);
user_pref("browser.safebrowsing.provider.google4.updateURL", "");
user_pref("browser.search.update", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("toolkit.telemetry.unified", false);
user_pref("toolkit.telemetry.server", "");
user_pref("extensions.update.enabled", false);
user_pref("extensions.getAddons.cache.enabled", false);
user_pref("extensions.systemAddon.update.enabled", false);
user_pref("media.gmp-manager.updateEnabled", false);
user_pref("media.gmp-gmpopenh264.enabled", false);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("network.dns.disablePrefetch", true);
user_pref("network.prefetch-next", false);
user_pref("dom.push.enabled", false);
user_pref("services.settings.server", "http://127.0.0.1:9/");
PREFS
    HOME="$E2eWork/home" MOZ_LOG="VideoEngine:4,CamerasParent:4" \
        firefox-esr --headless --no-remote --profile "$Profile" "$PageUrl?browser=firefox" \
        >"$E2eWork/firefox.log" 2>&1 &
    FirefoxPid=$!
    StopWhenDone "$FirefoxPid"
}

# Waits on the pages are bounded by the clock (ShotWait), not by a count of tries: each question
# starts a Python process, which a busy machine makes slow.
Ask() { /usr/bin/python3 "$Page/page-reports.py" "$Reports" "$@"; }
Describe() { echo "$1's newest report: $(Ask "$1" describe)"; }

# Tell BROWSER COMMAND: what the page does next ("leave", "open").
Tell() { echo "$2" >"$Commands/$1.new" && mv "$Commands/$1.new" "$Commands/$1"; }

# Gets BROWSER COUNT: the page counts COUNT more frames within 30 s.
Gets() {
    local Before
    Before=$(Ask "$1" frames)
    ShotWait 30 Ask "$1" frames-above $(( Before + $2 )) || Fail "$1 got no $2 more frames after $Before; $(Describe "$1")"
}

# Shows BROWSER PICTURE: the page's frames become PICTURE (snake, plain, black) within 30 s.
Shows() {
    ShotWait 30 Ask "$1" "$2" || Fail "$1 does not get the $2 picture; $(Describe "$1")"
    Note "$1 gets the $2 picture: $(Ask "$1" describe)"
}

# Opens BROWSER: the page lists the camera, opens it and gets frames.
Opens() {
    ShotWait 60 Ask "$1" listed || Fail "$1 does not list \"Zelvane snake view\"; $(Describe "$1"); its log: $(tail -n 40 "$E2eWork/$1.log")"
    Gets "$1" 30
}

StartX 1280x1024
StartPipeWire
# With the portal on the bus GLib's quark table outgrows its first block, which GLib drops by
# design; the suppression of that block needs its whole allocation stack, through GLib's frames.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" StartShared --virtual-camera
WaitFor 10 NodeProperties Zelvane || Fail "no node Zelvane; nodes: $(pw-cli ls Node)"
StartPortal
StartPageServer
Note "page at $PageUrl"
ClickCameraIcon

StartChromium
Opens chromium
Shows chromium snake
StartFirefox
Opens firefox
Shows firefox snake
Note "chromium: $(chromium --version 2>/dev/null | head -n 1); firefox: $(firefox-esr --version 2>/dev/null)"

# Both at once, then the one that leaves disturbs neither the other nor its own return.
Gets chromium 60
Gets firefox 60
Note "both at once: chromium $(Ask chromium fps 3) frames a second, firefox $(Ask firefox fps 3)"
Tell firefox leave
ShotWait 30 Ask firefox left || Fail "firefox did not leave the camera; $(Describe firefox)"
Gets chromium 45
Note "chromium alone: $(Ask chromium fps 1.5) frames a second"
Tell firefox open
ShotWait 30 Ask firefox opened-above 1 || Fail "firefox did not open the camera again; $(Describe firefox)"
Gets firefox 30
Shows firefox snake
Gets chromium 30

ClickEyeIcon
Shows chromium plain
Shows firefox plain
ClickEyeIcon
Shows chromium snake
ClickCameraIcon
Shows chromium black
Shows firefox black
Gets chromium 10
Gets firefox 10
Note "camera stopped: chromium $(Ask chromium fps 3) black frames a second, firefox $(Ask firefox fps 3)"
ClickCameraIcon
Shows chromium snake
Shows firefox snake

# The program ends: the node goes; what each browser's track does is told, not required.
PressKey Escape
Ended=$(date +%s%N)
EndsWithStatusZero 5 Esc
# Both browsers watched at once, for 5 s: when each track ends, if it does.
declare -A EndedAfter=()
Deadline=$(( SECONDS + 5 ))
while [ "$SECONDS" -lt "$Deadline" ] && [ "${#EndedAfter[@]}" -lt 2 ]; do
    for Browser in chromium firefox; do
        if [ -z "${EndedAfter[$Browser]:-}" ] && Ask "$Browser" ended; then
            EndedAfter[$Browser]=$(( ($(date +%s%N) - Ended) / 1000000 ))
        fi
    done
    sleep 0.1
done
for Browser in chromium firefox; do
    if [ -n "${EndedAfter[$Browser]:-}" ]; then
        Note "$Browser: the track ended within ${EndedAfter[$Browser]} ms of Esc (the page reports twice a second)"
    else
        Note "$Browser: the track is still $(Ask "$Browser" state) 5 s after Esc"
    fi
done
Frames=$(Ask chromium frames)
sleep 1
[ "$(Ask chromium frames)" -le $(( Frames + 1 )) ] || Fail "chromium got frames after the program ended"
echo "PASS: browsers"
