#!/usr/bin/env bash
# zelvane-bench e2e for one short case in three rounds on Qt's offscreen platform: it must end with
# status 0 and print figures that are possible and agree with each other. A light case, so the
# process's share of processor time stays below one core; no figure is held to a speed or latency.
# In each round:
#   cpu_pct and source_cpu_pct above 0 and at most 100 (% of one core); net_cpu_pct the one less
#   the other, so below the total; frames shown above 0 and at most frames made;
#   cpu_ms_per_frame the processor time over the frames shown, cpu_pct the processor time over
#   the window, both within the rounding of the printed figures; the measured windows at least the
#   second asked for each and, all rounds' together, inside the run; no NaN or infinity anywhere.
#   The counters: where the first line says they are read, instructions and cycles counted above 0
#   in both windows and per frame the counts over the frames (shown; the camera alone's made), net
#   the one less the other; where it says they are not, every counted figure "na".
# The summary: rounds=3, and each figure the median of the rounds' (with three rounds, one of the
# rounds' own printed figures), the net figures' lowest and highest those of the rounds.
#
# Usage: e2e-figures.sh PATH-TO-ZELVANE-BENCH
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE-BENCH" >&2; exit 2; }
Bench=$1
Case="640x480@30 raw out=1280x720"
Rounds=3

Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
export XDG_RUNTIME_DIR="$Work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

Started=$(date +%s.%N)
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    "$Bench" e2e --seconds=1 --rounds=$Rounds --case="$Case" >"$Work/out" 2>"$Work/err"
Status=$?
Ended=$(date +%s.%N)
echo "== zelvane-bench e2e --seconds=1 --rounds=$Rounds --case=\"$Case\" (status $Status)"
cat "$Work/out"
grep -v '^QStandardPaths' "$Work/err" >&2

# Every check, each failure on a line of its own; the status is the number of failures.
awk -v Status="$Status" -v Case="$Case" -v Rounds="$Rounds" \
    -v Run="$(awk -v a="$Started" -v b="$Ended" 'BEGIN { print b - a }')" '
function Fail(Text) { print "FAIL: " Text; ++Failures }
# Fields NAME=VALUE of the line into Into, under the key Prefix SUBSEP NAME.
function Read(Line, Prefix,    Count, Words, Index, At) {
    Count = split(Line, Words, " ")
    for (Index = 1; Index <= Count; ++Index) {
        At = index(Words[Index], "=")
        if (At > 1)
            Field[Prefix, substr(Words[Index], 1, At - 1)] = substr(Words[Index], At + 1)
    }
}
# The field as a finite number, or a failure.
function Number(Prefix, Name,    Value) {
    Value = Field[Prefix, Name]
    if (Value !~ /^-?[0-9]+(\.[0-9]+)?$/) {
        Fail(Prefix " line: " Name "=" Value " is not a finite number")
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
# The round number of a line of a round, its key ("e2e 2", "source 2", "round 2").
function RoundOf(Line, Kind,    Key) {
    if (!match(Line, / round=[0-9]+ /)) {
        Fail(Kind " line without its round: " Line)
        return
    }
    Key = Kind " " substr(Line, RSTART + 7, RLENGTH - 8)
    ++Lines[Key]
    Read(Line, Key)
}
NR == 1 {
    if ($0 ~ /^counters: not available \(.+\)/) Counting = 0
    else if ($0 ~ /^counters: instructions and cycles /) Counting = 1
    else Fail("the first line does not say whether the counters are read: " $0)
}
index($0, "e2e " Case " round=") == 1 { RoundOf($0, "e2e") }
index($0, "source e2e " Case " round=") == 1 { RoundOf($0, "source") }
index($0, "round e2e " Case " round=") == 1 { RoundOf($0, "round") }
index($0, "summary e2e " Case " ") == 1 { ++Lines["summary"]; Read($0, "summary") }
tolower($0) ~ /=[-+]?(nan|inf)/ { Fail("a figure is not a finite number: " $0) }

# The checks of round R; the sum of its two windows is added to Windows.
function CheckRound(R,    E, S, D, Made, Shown, Window, Cpu, AloneMade, AloneWindow, AloneCpu, AloneMs, AlonePct, ShownFps, CameraFps, ShownPct, CpuMs, CpuPct, SourcePct, NetPct, Before, Name) {
    E = "e2e " R; S = "source " R; D = "round " R
    Before = Failures
    Made = Number(E, "frames_made")
    Shown = Number(E, "frames_shown")
    Window = Number(E, "window_s")
    Cpu = Number(E, "cpu_s")
    AloneMade = Number(S, "frames_made")
    AloneWindow = Number(S, "window_s")
    AloneCpu = Number(S, "cpu_s")
    AloneMs = Number(S, "cpu_ms_per_frame")
    AlonePct = Number(S, "cpu_pct")
    ShownFps = Number(D, "shown_fps")
    CameraFps = Number(D, "camera_fps")
    ShownPct = Number(D, "shown_pct")
    Number(D, "latency_ms_p50")
    Number(D, "latency_ms_p99")
    CpuMs = Number(D, "cpu_ms_per_frame")
    CpuPct = Number(D, "cpu_pct")
    SourcePct = Number(D, "source_cpu_pct")
    NetPct = Number(D, "net_cpu_pct")
    if (Failures > Before)
        return
    if (!(Shown > 0))
        Fail("round " R ": no frame shown")
    if (Shown > Made)
        Fail("round " R ": frames_shown=" Shown " is more than frames_made=" Made)
    if (!(Window >= 1 && AloneWindow >= 1))
        Fail("round " R ": the windows of " Window " s and " AloneWindow " s are not at least 1 s each")
    Windows += Window + AloneWindow
    if (!(AloneMade > 0))
        Fail("round " R ": the camera alone made no frame")
    if (Failures > Before)
        return
    Share("round " R " cpu_pct", CpuPct)
    Share("round " R " source_cpu_pct", SourcePct)
    if (!(NetPct < CpuPct))
        Fail("round " R ": net_cpu_pct=" NetPct " is not below cpu_pct=" CpuPct)
    if (SourcePct != AlonePct)
        Fail("round " R ": source_cpu_pct=" SourcePct " is not the camera-alone line cpu_pct=" AlonePct)
    # Each printed figure is within half its last digit of the exact one; those computed from
    # printed figures add the error of each.
    Near("round " R " cpu_ms_per_frame", CpuMs, Cpu * 1e3 / Shown, 0.0005 + 0.0000005 * 1e3 / Shown + 1e-9)
    Near("round " R " cpu_pct", CpuPct, Cpu / Window * 100, 0.005 + 1e-6 * 100 / Window)
    Near("round " R " source cpu_ms_per_frame", AloneMs, AloneCpu * 1e3 / AloneMade, 0.0005 + 0.0000005 * 1e3 / AloneMade + 1e-9)
    Near("round " R " source_cpu_pct", SourcePct, AloneCpu / AloneWindow * 100, 0.005 + 1e-6 * 100 / AloneWindow)
    Near("round " R " net_cpu_pct", NetPct, CpuPct - SourcePct, 0.015 + 1e-9)
    Near("round " R " shown_fps", ShownFps, Shown / Window, 0.005 + 1e-6 * Shown / Window / Window)
    Near("round " R " camera_fps", CameraFps, Made / Window, 0.005 + 1e-6 * Made / Window / Window)
    Near("round " R " shown_pct", ShownPct, Shown / Made * 100, 0.05 + 1e-9)
    CheckCounts(R, Shown, AloneMade)
}

# The counted figures of round R: all "na" where the counters are not read, else whole counts
# above 0 and per frame what they say.
function CheckCounts(R, Shown, AloneMade,    E, S, D, Names, Index, Keys, Ins, Cyc, AloneIns, AloneCyc, Ipf, Cpf, Net, NetC) {
    E = "e2e " R; S = "source " R; D = "round " R
    split(E " instructions|" E " cycles|" S " instructions|" S " cycles|" D " instructions_per_frame|" D " cycles_per_frame|" D " net_instructions_per_frame|" D " net_cycles_per_frame", Names, "|")
    if (!Counting) {
        for (Index = 1; Index <= 8; ++Index) {
            split(Names[Index], Keys, " ")
            if (Field[Keys[1] " " Keys[2], Keys[3]] != "na")
                Fail(Names[Index] "=" Field[Keys[1] " " Keys[2], Keys[3]] " where the counters are not read, not na")
        }
        return
    }
    Ins = Number(E, "instructions"); Cyc = Number(E, "cycles")
    AloneIns = Number(S, "instructions"); AloneCyc = Number(S, "cycles")
    Ipf = Number(D, "instructions_per_frame"); Cpf = Number(D, "cycles_per_frame")
    Net = Number(D, "net_instructions_per_frame"); NetC = Number(D, "net_cycles_per_frame")
    if (Ins == "bad" || Cyc == "bad" || AloneIns == "bad" || AloneCyc == "bad" || Ipf == "bad" || Cpf == "bad" || Net == "bad" || NetC == "bad")
        return
    if (!(Ins > 0 && Cyc > 0 && AloneIns > 0 && AloneCyc > 0))
        Fail("round " R ": a count is not above 0: " Ins " " Cyc " " AloneIns " " AloneCyc)
    Near("round " R " instructions_per_frame", Ipf, Ins / Shown, 0.5 + 1e-9)
    Near("round " R " cycles_per_frame", Cpf, Cyc / Shown, 0.5 + 1e-9)
    Near("round " R " net_instructions_per_frame", Net, Ins / Shown - AloneIns / AloneMade, 0.5 + 1e-9)
    Near("round " R " net_cycles_per_frame", NetC, Cyc / Shown - AloneCyc / AloneMade, 0.5 + 1e-9)
}

# The middle of three printed values, as printed.
function Middle(A, B, C) {
    if ((A + 0 <= B + 0 && B + 0 <= C + 0) || (C + 0 <= B + 0 && B + 0 <= A + 0)) return B
    if ((B + 0 <= A + 0 && A + 0 <= C + 0) || (C + 0 <= A + 0 && A + 0 <= B + 0)) return A
    return C
}

END {
    # Status first; the checks below stop early only on failures of their own.
    if (Status != 0)
        Fail("zelvane-bench e2e ended with status " Status)
    Before = Failures
    split("e2e source round", KindList, " ")
    for (R = 1; R <= Rounds; ++R)
        for (Index = 1; Index <= 3; ++Index)
            if (Lines[KindList[Index] " " R] != 1)
                Fail(Lines[KindList[Index] " " R] + 0 " " KindList[Index] " lines for round " R ", not 1")
    if (Lines["summary"] != 1)
        Fail(Lines["summary"] + 0 " summary lines for the case, not 1")
    if (Failures > Before)
        exit Failures
    for (R = 1; R <= Rounds; ++R)
        CheckRound(R)
    if (!(Windows <= Run))
        Fail("the windows, " Windows " s together, do not fit inside the run of " Run " s")

    if (Field["summary", "rounds"] != Rounds)
        Fail("summary: rounds=" Field["summary", "rounds"] ", not " Rounds)
    split("shown_fps camera_fps shown_pct latency_ms_p50 latency_ms_p99 cpu_ms_per_frame cpu_pct source_cpu_pct net_cpu_pct instructions_per_frame cycles_per_frame net_instructions_per_frame net_cycles_per_frame", Medians, " ")
    for (Index = 1; Index in Medians; ++Index) {
        Name = Medians[Index]
        Expected = Field["round 1", Name] == "na" ? "na" : Middle(Field["round 1", Name], Field["round 2", Name], Field["round 3", Name])
        if (Field["summary", Name] != Expected)
            Fail("summary: " Name "=" Field["summary", Name] " is not the median of the rounds, " Expected)
    }
    split("net_cpu_pct net_instructions_per_frame", Spreads, " ")
    for (Index = 1; Index <= 2; ++Index) {
        Name = Spreads[Index]
        if (Field["round 1", Name] == "na") {
            Lowest = Highest = "na"
        } else {
            Lowest = Highest = Field["round 1", Name]
            for (R = 2; R <= Rounds; ++R) {
                if (Field["round " R, Name] + 0 < Lowest + 0) Lowest = Field["round " R, Name]
                if (Field["round " R, Name] + 0 > Highest + 0) Highest = Field["round " R, Name]
            }
        }
        if (Field["summary", Name "_min"] != Lowest || Field["summary", Name "_max"] != Highest)
            Fail("summary: " Name "_min=" Field["summary", Name "_min"] " " Name "_max=" Field["summary", Name "_max"] " are not the lowest and highest of the rounds, " Lowest " and " Highest)
    }
    exit Failures
}' "$Work/out"
Failures=$?
[ "$Failures" -eq 0 ] && echo "PASS: the figures are possible and agree" && exit 0
exit 1
