#!/usr/bin/env bash
# zelvane-bench e2e for one short case on Qt's offscreen platform: it must end with status 0 and
# print figures that are possible and agree with each other. A light case, so the process's share
# of processor time stays below one core; no figure is held to a speed or latency.
#   cpu_pct and source_cpu_pct above 0 and at most 100 (% of one core); net_cpu_pct the one less
#   the other, so below the total; frames shown above 0 and at most frames made;
#   cpu_ms_per_frame the processor time over the frames shown, cpu_pct the processor time over
#   the window, both within the rounding of the printed figures; the two measured windows at
#   least the second asked for each and inside the run; no NaN or infinity anywhere.
#
# Usage: e2e-figures.sh PATH-TO-ZELVANE-BENCH
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE-BENCH" >&2; exit 2; }
Bench=$1
Case="640x480@30 raw out=1280x720"

Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
export XDG_RUNTIME_DIR="$Work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

Started=$(date +%s.%N)
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    "$Bench" e2e --seconds=1 --case="$Case" >"$Work/out" 2>"$Work/err"
Status=$?
Ended=$(date +%s.%N)
echo "== zelvane-bench e2e --seconds=1 --case=\"$Case\" (status $Status)"
cat "$Work/out"
grep -v '^QStandardPaths' "$Work/err" >&2

# Every check, each failure on a line of its own; the status is the number of failures.
awk -v Status="$Status" -v Case="$Case" -v Run="$(awk -v a="$Started" -v b="$Ended" 'BEGIN { print b - a }')" '
function Fail(Text) { print "FAIL: " Text; ++Failures }
# Fields NAME=VALUE of the line into Into.
function Read(Line, Into,    Count, Words, Index, At) {
    Count = split(Line, Words, " ")
    for (Index = 1; Index <= Count; ++Index) {
        At = index(Words[Index], "=")
        if (At > 1)
            Into[substr(Words[Index], 1, At - 1)] = substr(Words[Index], At + 1)
    }
}
# The field as a finite number, or a failure.
function Number(Into, Line, Name,    Value) {
    Value = Into[Name]
    if (Value !~ /^-?[0-9]+(\.[0-9]+)?$/) {
        Fail(Line " line: " Name "=" Value " is not a finite number")
        return "bad"
    }
    return Value + 0
}
function Near(Name, Printed, Expected, Rounding) {
    if (Printed == "bad" || Expected == "bad")
        return
    if (Printed - Expected > Rounding || Expected - Printed > Rounding)
        Fail(sprintf("%s=%s is not %.6f (within %g)", Name, Printed, Expected, Rounding))
}
function Share(Name, Value) {
    if (Value != "bad" && !(Value > 0 && Value <= 100))
        Fail(Name "=" Value " is not above 0 and at most 100 % of one core")
}
index($0, "e2e " Case " ") == 1 { ++Lines["e2e"]; Read($0, Detail) }
index($0, "source e2e " Case " ") == 1 { ++Lines["source"]; Read($0, Source) }
index($0, "summary e2e " Case " ") == 1 { ++Lines["summary"]; Read($0, Summary) }
tolower($0) ~ /=[-+]?(nan|inf)/ { Fail("a figure is not a finite number: " $0) }
END {
    # Status first; the checks below stop early only on failures of their own.
    if (Status != 0)
        Fail("zelvane-bench e2e ended with status " Status)
    Before = Failures
    split("e2e source summary", Kinds, " ")
    for (Index = 1; Index <= 3; ++Index)
        if (Lines[Kinds[Index]] != 1) {
            Fail(Lines[Kinds[Index]] + 0 " " Kinds[Index] " lines for the case, not 1")
            exit Failures
        }
    Made = Number(Detail, "e2e", "frames_made")
    Shown = Number(Detail, "e2e", "frames_shown")
    Window = Number(Detail, "e2e", "window_s")
    Cpu = Number(Detail, "e2e", "cpu_s")
    AloneMade = Number(Source, "source", "frames_made")
    AloneWindow = Number(Source, "source", "window_s")
    AloneCpu = Number(Source, "source", "cpu_s")
    AloneMs = Number(Source, "source", "cpu_ms_per_frame")
    AlonePct = Number(Source, "source", "cpu_pct")
    ShownFps = Number(Summary, "summary", "shown_fps")
    CameraFps = Number(Summary, "summary", "camera_fps")
    ShownPct = Number(Summary, "summary", "shown_pct")
    Number(Summary, "summary", "latency_ms_p50")
    Number(Summary, "summary", "latency_ms_p99")
    CpuMs = Number(Summary, "summary", "cpu_ms_per_frame")
    CpuPct = Number(Summary, "summary", "cpu_pct")
    SourcePct = Number(Summary, "summary", "source_cpu_pct")
    NetPct = Number(Summary, "summary", "net_cpu_pct")
    if (Failures > Before)
        exit Failures

    if (!(Shown > 0))
        Fail("no frame shown")
    if (Shown > Made)
        Fail("frames_shown=" Shown " is more than frames_made=" Made)
    # Each window lasts at least the time asked for, and both lie inside the run.
    if (!(Window >= 1 && AloneWindow >= 1 && Window + AloneWindow <= Run))
        Fail("the windows of " Window " s and " AloneWindow " s are not at least 1 s each inside the run of " Run " s")
    if (!(AloneMade > 0))
        Fail("the camera alone made no frame")
    if (Failures > Before)
        exit Failures
    Share("cpu_pct", CpuPct)
    Share("source_cpu_pct", SourcePct)
    if (!(NetPct < CpuPct))
        Fail("net_cpu_pct=" NetPct " is not below cpu_pct=" CpuPct)
    if (SourcePct != AlonePct)
        Fail("source_cpu_pct=" SourcePct " is not the camera-alone line cpu_pct=" AlonePct)
    # Each printed figure is within half its last digit of the exact one; those computed from
    # printed figures add the error of each.
    Near("cpu_ms_per_frame", CpuMs, Cpu * 1e3 / Shown, 0.0005 + 0.0000005 * 1e3 / Shown + 1e-9)
    Near("cpu_pct", CpuPct, Cpu / Window * 100, 0.005 + 1e-6 * 100 / Window)
    Near("source cpu_ms_per_frame", AloneMs, AloneCpu * 1e3 / AloneMade, 0.0005 + 0.0000005 * 1e3 / AloneMade + 1e-9)
    Near("source_cpu_pct", SourcePct, AloneCpu / AloneWindow * 100, 0.005 + 1e-6 * 100 / AloneWindow)
    Near("net_cpu_pct", NetPct, CpuPct - SourcePct, 0.015 + 1e-9)
    Near("shown_fps", ShownFps, Shown / Window, 0.005 + 1e-6 * Shown / Window / Window)
    Near("camera_fps", CameraFps, Made / Window, 0.005 + 1e-6 * Made / Window / Window)
    Near("shown_pct", ShownPct, Shown / Made * 100, 0.05 + 1e-9)
    exit Failures
}' "$Work/out"
Failures=$?
[ "$Failures" -eq 0 ] && echo "PASS: the figures are possible and agree" && exit 0
exit 1
