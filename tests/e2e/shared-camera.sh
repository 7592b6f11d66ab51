# Sourced after x11-session.sh and session-services.sh by the scripts that test the picture shared
# as a camera (--virtual-camera): the program started with the test camera, its icons clicked, and
# its node looked up in the PipeWire session.

Pictures=${Pictures:-$E2eWork/pictures}

# NodeProperties NAME: the properties pw-cli lists for the node called NAME; false when none is.
# (The list is read whole first: a reader that stops early would make pw-cli fail on a closed pipe,
# which pipefail reports as the check's result.)
NodeProperties() {
    local Nodes
    Nodes=$(pw-cli ls Node)
    awk -v Name="node.name = \"$1\"" '
        /^\tid / { if (Found) exit; Block = "" }
        { Block = Block $0 "\n" }
        index($0, Name) { Found = 1 }
        END { if (Found) printf "%s", Block; exit !Found }' <<<"$Nodes"
}

# StartShared ARGUMENT...: the program (test camera, pictures folder of the script's own); sets
# E2eAppPid and E2eWindow, the window whose title starts with "Zelvane".
StartShared() {
    XDG_PICTURES_DIR="$Pictures" ZELVANE_CAMERA=test QT_QPA_PLATFORM=xcb \
        LSAN_OPTIONS="suppressions=$E2eDir/../lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$Program" "$@" >"$E2eWork/app.log" 2>&1 &
    E2eAppPid=$!
    E2eWindow=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zelvane' | head -n 1) ||
        Fail "no Zelvane window within 10 s; program output: $(cat "$E2eWork/app.log")"
    WaitFor 10 ClientIs 640 480 || Fail "client area is not 640x480: $(DescribeGeometry)"
    # Presses in the first half second after start are not taken.
    sleep 1
    ReadGeometry
}

Title() { xdotool getwindowname "$E2eWindow"; }

# ClickIcon X Y: a click on the picture brings the icons up, then, once a click counts again half
# a second later, a click on the icon whose middle is at X,Y of the client area.
ClickIcon() {
    xdotool mousemove --sync $(( ClientX + 40 )) $(( ClientY + 40 )) click 1
    sleep 0.6
    xdotool mousemove --sync $(( ClientX + $1 )) $(( ClientY + $2 )) click 1
}
ClickCameraIcon() { ClickIcon 320 192; }
ClickEyeIcon() { ClickIcon 256 288; }

