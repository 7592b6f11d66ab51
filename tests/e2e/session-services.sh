# Sourced after x11-session.sh by the end-to-end scripts that need a desktop session's services of
# their own in the X session's private runtime folder: a D-Bus session bus, and PipeWire with
# WirePlumber. Nothing of the user's own configuration, state or session is read.
#
# Every process a script hands to StopWhenDone (services, clients, helpers) is stopped at exit,
# newest first, after the program and before the X session's folder goes.

SessionPids=()
PipeWirePid=""

StopWhenDone() { SessionPids+=("$@"); }

StopSession() {
    if [ -n "$E2eAppPid" ]; then
        kill "$E2eAppPid" 2>/dev/null || true
        wait "$E2eAppPid" 2>/dev/null || true
        E2eAppPid=""
    fi
    local Index Pid
    for (( Index = ${#SessionPids[@]} - 1; Index >= 0; Index-- )); do
        Pid=${SessionPids[$Index]}
        # A stopped process (the PipeWire test stops the daemon) would not end on SIGTERM.
        kill -CONT "$Pid" 2>/dev/null || true
        kill "$Pid" 2>/dev/null || true
        wait "$Pid" 2>/dev/null || true
    done
    E2eCleanup
}
trap StopSession EXIT

# StartSessionBus: a session bus in XDG_RUNTIME_DIR (set by StartX), with configuration, state and
# data folders of the script's own.
StartSessionBus() {
    unset DBUS_SESSION_BUS_ADDRESS
    export XDG_CONFIG_HOME="$E2eWork/config" XDG_STATE_HOME="$E2eWork/state" XDG_DATA_HOME="$E2eWork/data"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
        --print-address=3 3>"$E2eWork/bus-address" >"$E2eWork/dbus.log" 2>&1 &
    StopWhenDone $!
    WaitFor 10 test -s "$E2eWork/bus-address" || Fail "the session bus did not start: $(cat "$E2eWork/dbus.log")"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2eWork/bus-address")
}

# StartPipeWire: the session bus, then PipeWire (its pid in PipeWirePid) and WirePlumber.
StartPipeWire() {
    unset PIPEWIRE_RUNTIME_DIR PIPEWIRE_REMOTE
    StartSessionBus
    # A session of its own: a test stops PipeWire (SIGSTOP) to stand for a stalled daemon, and a
    # stopped process in an orphaned process group (a test run from a detached shell) gets SIGHUP
    # from the kernel whenever a process of that group ends, which kills it.
    setsid pipewire >"$E2eWork/pipewire.log" 2>&1 &
    PipeWirePid=$!
    StopWhenDone "$PipeWirePid"
    WaitFor 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || Fail "PipeWire did not start: $(cat "$E2eWork/pipewire.log")"
    wireplumber >"$E2eWork/wireplumber.log" 2>&1 &
    StopWhenDone $!
    WaitFor 10 SessionManagerUp || Fail "WirePlumber did not start: $(cat "$E2eWork/wireplumber.log")"
    Note "PipeWire session in $XDG_RUNTIME_DIR"
}

SessionManagerUp() {
    local Clients
    Clients=$(pw-cli ls Client)
    grep -q 'application.name = "WirePlumber"' <<<"$Clients"
}
