#!/usr/bin/python3
"""Reads and drives Zelvane's window through AT-SPI with pyatspi, as a screen reader does.

Usage: atspi.py COMMAND [ARGUMENT...], one of
  tree                      the window, then each control: role|name|description|states
  press NAME [EVENT...]     runs the "Press" action of the control called NAME; with EVENTs
                            (TYPE@SOURCE, e.g. object:state-changed:checked@Camera) waits until
                            each has been announced; then prints the tree as tree does
  state NAME STATE yes|no   waits until the control has (or has not) STATE
  describe NAME TEXT        waits until the control's description is TEXT
  text NAME                 the text of the control (its text interface)
  set-value NAME VALUE      sets a slider's value (a number, or min or max) through its value
                            interface and prints the value it took
  tooltip TEXT              waits until the program shows a tooltip named TEXT
  listen EVENT...           prints "listening" once listening, then waits until each EVENT
                            (TYPE@SOURCE) has been announced, whatever makes it happen
Waits end after 10 s with status 1 and a line saying what was not seen.
"""

import sys
import time

import pyatspi
from gi.repository import GLib

Deadline = 10.0


def Fail(What):
    print("atspi: " + What, file=sys.stderr)
    sys.exit(1)


def Application():
    for App in pyatspi.Registry.getDesktop(0):
        if App is not None and App.name == "zelvane":
            return App
    return None


def Window():
    App = Application()
    if App is None:
        return None
    for Child in App:
        if Child is not None and Child.getRoleName() == "frame" and Child.name == "Zelvane":
            return Child
    return None


def Controls():
    Found = Window()
    return [] if Found is None else [Child for Child in Found if Child is not None]


def States(Accessible):
    return sorted(pyatspi.stateToString(State) for State in Accessible.getState().getStates())


def Poll(Check, What):
    """Runs Check until it returns something other than None, pumping AT-SPI's events."""
    Context = GLib.MainContext.default()
    End = time.monotonic() + Deadline
    while True:
        while Context.iteration(False):
            pass
        Result = Check()
        if Result is not None:
            return Result
        if time.monotonic() > End:
            Fail("not seen within %d s: %s" % (Deadline, What))
        time.sleep(0.05)


def Control(Name):
    def Find():
        for Child in Controls():
            if Child.name == Name:
                return Child
        return None

    return Poll(Find, "a control called %r among %r" % (Name, [Child.name for Child in Controls()]))


def Tree():
    Found = Poll(Window, "a window called Zelvane")
    print("%s|%s" % (Found.getRoleName(), Found.name))
    for Child in Controls():
        print("%s|%s|%s|%s" % (Child.getRoleName(), Child.name, Child.description, ",".join(States(Child))))


def Listen(Expected):
    """Starts listening for the types of the Expected events; returns the list they are heard into."""
    Heard = []
    Listener = lambda Event: Heard.append(
        "%s@%s" % (Event.type, Event.source.name if Event.source is not None else ""))
    if Expected:
        pyatspi.Registry.registerEventListener(Listener, *sorted({Each.split("@")[0] for Each in Expected}))
    return Heard


def AwaitEvents(Expected, Heard):
    for Each in Expected:
        Poll(lambda: True if Each in Heard else None, "the event %s (heard: %r)" % (Each, Heard))


def Press(Name, Expected):
    Heard = Listen(Expected)
    Target = Control(Name)
    Actions = Target.queryAction()
    Names = [Actions.getName(Index) for Index in range(Actions.nActions)]
    if "Press" not in Names:
        Fail("%r has no Press action, only %r" % (Name, Names))
    Actions.doAction(Names.index("Press"))
    AwaitEvents(Expected, Heard)
    Tree()


def State(Name, Wanted, Present):
    Poll(lambda: True if (Wanted in States(Control(Name))) == Present else None,
         "%r %s %s" % (Name, "with" if Present else "without", Wanted))


def Describe(Name, Text):
    Poll(lambda: True if Control(Name).description == Text else None,
         "%r described as %r (it says %r)" % (Name, Text, Control(Name).description))


def Text(Name):
    print(Control(Name).queryText().getText(0, -1))


def SetValue(Name, Value):
    Slider = Control(Name).queryValue()
    if Value == "min":
        Value = Slider.minimumValue
    elif Value == "max":
        Value = Slider.maximumValue
    Slider.currentValue = float(Value)
    print(Slider.currentValue)


def Tooltip(Text):
    def Find():
        App = Application()
        for Child in App or []:
            if Child is not None and Child.getRoleName() == "tool tip" and Child.name == Text:
                return True
        return None

    Poll(Find, "a tooltip %r" % Text)


def Main(Arguments):
    if not Arguments:
        Fail(__doc__)
    Command, Rest = Arguments[0], Arguments[1:]
    if Command == "tree" and not Rest:
        Tree()
    elif Command == "press" and Rest:
        Press(Rest[0], Rest[1:])
    elif Command == "state" and len(Rest) == 3:
        State(Rest[0], Rest[1], Rest[2] == "yes")
    elif Command == "describe" and len(Rest) == 2:
        Describe(Rest[0], Rest[1])
    elif Command == "text" and len(Rest) == 1:
        Text(Rest[0])
    elif Command == "set-value" and len(Rest) == 2:
        SetValue(Rest[0], Rest[1])
    elif Command == "tooltip" and len(Rest) == 1:
        Tooltip(Rest[0])
    elif Command == "listen" and Rest:
        Heard = Listen(Rest)
        Poll(Window, "a window called Zelvane")
        print("listening", flush=True)
        AwaitEvents(Rest, Heard)
    else:
        Fail(__doc__)


if __name__ == "__main__":
    Main(sys.argv[1:])
