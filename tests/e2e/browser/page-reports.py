#!/usr/bin/env python3
"""Answers the browser test's questions about the reports camera-page.html sent (one JSON line
each in REPORTS-FILE), for the newest report of BROWSER. Exits 0 for yes, 1 for no.

Usage: page-reports.py REPORTS-FILE BROWSER QUESTION [ARGUMENT]
  listed          the page lists "Zelvane snake view" among the cameras
  state           prints the track's readyState ("none" without a track)
  frames          prints how many frames the page counted (0 before any report)
  frames-above N  the page counted more than N frames and its track is live
  opened-above N  the page opened the camera more than N times and its track is live
  left            the page let go of the camera
  snake           the frames since the report before: dark where still (at most 20% above 8%
                  grey), lit where the ball moves (some above 30% grey)
  plain           the frames since the report before: most above 8% grey
  black           the frames since the report before: nothing above 3% grey
  ended           the track ended (its "ended" event came)
  fps SECONDS     prints the frames a second over the newest SECONDS of reports
  describe        prints the newest report, for a failure message"""
import json
import sys
import time

ReportsFile, Browser, Question = sys.argv[1:4]
Argument = sys.argv[4] if len(sys.argv) > 4 else None

Reports = []
try:
    with open(ReportsFile) as File:
        for Line in File:
            try:
                Report = json.loads(Line)
            except json.JSONDecodeError:
                continue  # a line still being written
            if Report.get("browser") == Browser:
                Reports.append(Report)
except FileNotFoundError:
    pass
Newest = Reports[-1] if Reports else None
Live = Newest is not None and Newest["readyState"] == "live"
Measured = Newest is not None and Newest["measured"] > 0


def Answer(Yes):
    sys.exit(0 if Yes else 1)


if Question == "describe":
    if Newest:
        print(f"{len(Reports)} reports, the newest {time.time() - Newest['received']:.1f} s old: {json.dumps(Newest)}")
    else:
        print("no report")
elif Question == "state":
    print(Newest["readyState"] if Newest else "none")
elif Question == "frames":
    print(Newest["frames"] if Newest else 0)
elif Question == "listed":
    Answer(Newest is not None and "Zelvane snake view" in Newest["devices"])
elif Question == "frames-above":
    Answer(Live and Newest["frames"] > int(Argument))
elif Question == "opened-above":
    Answer(Live and Newest["opened"] > int(Argument))
elif Question == "left":
    Answer(Newest is not None and Newest["readyState"] == "none" and Newest["leaves"] > 0)
elif Question == "snake":
    Answer(Live and Measured and Newest["dark"] < 0.2 and Newest["lit"] > 0.0003)
elif Question == "plain":
    Answer(Live and Measured and Newest["dark"] > 0.5)
elif Question == "black":
    Answer(Live and Measured and Newest["brightest"] < 0.03)
elif Question == "ended":
    Answer(Newest is not None and Newest["ended"])
elif Question == "fps":
    Span = float(Argument) * 1000
    Recent = [R for R in Reports if R["time"] >= Newest["time"] - Span] if Newest else []
    if len(Recent) < 2 or Recent[-1]["time"] <= Recent[0]["time"]:
        print("0")
    else:
        Rate = (Recent[-1]["frames"] - Recent[0]["frames"]) * 1000 / (Recent[-1]["time"] - Recent[0]["time"])
        print(f"{Rate:.1f}")
else:
    sys.exit(f"unknown question {Question}")
