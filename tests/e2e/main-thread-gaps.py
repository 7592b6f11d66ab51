#!/usr/bin/python3
"""How long a window's event loop keeps the window waiting, measured from outside.

Sends the window one _NET_WM_PING after another (the window-manager protocol with which desktops
tell whether a window is still answering) and times each answer. A Qt program answers a ping
from its main thread's event loop, so the longest time to an answer bounds from above the longest
time the main thread did not turn its loop (plus the X server's and this process's own delays).

Usage: main-thread-gaps.py WINDOW-ID OUTPUT-FILE
Runs until SIGTERM or SIGINT, then writes "longest <ms> pings <count> unanswered <0|1>" to
OUTPUT-FILE: the longest wait in milliseconds, the number of answered pings, and whether a ping
was still unanswered at the end (its wait so far counts in the longest).
"""
import select
import signal
import sys
import time

from Xlib import X, display, error
from Xlib.protocol import event

Window = int(sys.argv[1], 0)
Output = sys.argv[2]
Stopping = False


def Stop(*_):
    global Stopping
    Stopping = True


signal.signal(signal.SIGTERM, Stop)
signal.signal(signal.SIGINT, Stop)

Display = display.Display()
Root = Display.screen().root
# Answers go to the root window with StructureNotify (Qt) or SubstructureNotify among the masks:
# select both to see them.
Root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
Protocols = Display.intern_atom("WM_PROTOCOLS")
Ping = Display.intern_atom("_NET_WM_PING")
Target = Display.create_resource_object("window", Window)

Longest = 0.0
Answered = 0
Serial = 0
Pending = None  # (serial, time sent)


def Send():
    global Serial, Pending
    Serial += 1
    Message = event.ClientMessage(window=Target, client_type=Protocols,
                                  data=(32, [Ping, Serial, Window, 0, 0]))
    Target.send_event(Message, event_mask=X.NoEventMask)
    Display.flush()
    Pending = (Serial, time.monotonic())


def Measure():
    global Longest, Answered, Pending
    while not Stopping:
        Ready, _, _ = select.select([Display.fileno()], [], [], 0.05)
        while Display.pending_events():
            Received = Display.next_event()
            if Received.type != X.ClientMessage or Received.client_type != Protocols:
                continue
            Values = Received.data[1]
            if Values[0] != Ping or Pending is None or Values[1] != Pending[0]:
                continue
            Waited = time.monotonic() - Pending[1]
            Longest = max(Longest, Waited)
            Answered += 1
            Pending = None
        if Pending is None:
            # One ping every 10 ms: a gap shorter than that is not looked for.
            time.sleep(0.01)
            Send()


Send()
try:
    Measure()
except error.ConnectionClosedError:
    pass  # the X server ended first: what was measured until then stands

Unanswered = 0
if Pending is not None:
    Unanswered = 1
    Longest = max(Longest, time.monotonic() - Pending[1])
with open(Output, "w") as File:
    File.write("longest %.1f pings %d unanswered %d\n" % (Longest * 1000, Answered, Unanswered))
