#!/usr/bin/env python3
"""A desktop's permission dialog that always says yes: org.freedesktop.impl.portal.Access on the
session bus as BUS-NAME, for xdg-desktop-portal's camera portal in a test session without a
person to answer. It also writes each request it granted to standard output.

Usage: grant-access.py BUS-NAME"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Access(dbus.service.Object):
    @dbus.service.method("org.freedesktop.impl.portal.Access", in_signature="osssssa{sv}",
                         out_signature="ua{sv}")
    def AccessDialog(self, Handle, AppId, ParentWindow, Title, Subtitle, Body, Options):
        print(f"granted: {Title!r} to app {AppId!r}", flush=True)
        return dbus.UInt32(0), dbus.Dictionary({}, signature="sv")


DBusGMainLoop(set_as_default=True)
Bus = dbus.SessionBus()
Name = dbus.service.BusName(sys.argv[1], Bus)
Access(Bus, "/org/freedesktop/portal/desktop")
print("ready", flush=True)
GLib.MainLoop().run()
