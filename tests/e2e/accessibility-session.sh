# Sourced after session-services.sh by the end-to-end scripts that read the program through the
# real accessibility stack: at-spi2-core's accessibility bus and registry on a D-Bus session bus of
# the script's own. Needs at-spi2-core and dbus-daemon.

# StartAccessibility: a session bus in XDG_RUNTIME_DIR (set by StartX) and at-spi2-core's bus
# launcher on it, which starts the accessibility bus and, on demand, the registry.
StartAccessibility() {
    unset AT_SPI_BUS_ADDRESS
    StartSessionBus
    local Launcher
    for Launcher in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        [ -x "$Launcher" ] && break
    done
    [ -x "$Launcher" ] || Fail "at-spi-bus-launcher not found (Debian package at-spi2-core)"
    "$Launcher" --launch-immediately >"$E2eWork/a11y-bus.log" 2>&1 &
    StopWhenDone $!
    WaitFor 10 AccessibilityBusUp || Fail "the accessibility bus did not start: $(cat "$E2eWork/a11y-bus.log")"
    Note "accessibility bus on the session bus $DBUS_SESSION_BUS_ADDRESS"
}

AccessibilityBusUp() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | grep -q unix
}

# A11yStatus PROPERTY: the accessibility bus's org.a11y.Status property (IsEnabled or
# ScreenReaderEnabled), true or false.
A11yStatus() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Get \
        string:org.a11y.Status "string:$1" | sed -n 's/.*boolean \(true\|false\).*/\1/p'
}
