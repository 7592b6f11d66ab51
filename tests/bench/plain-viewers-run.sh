#!/usr/bin/env bash
# bench/plain-viewers.sh for one light case with a 1 s warm-up and a 2 s window: it must run to
# its end with status 0 and print every figure: a number for each program's processor time
# (between 0 and all the machine's processors; not -1, which says the program ended early), its
# source's and its net figure, the frames dropped or shown, and a positive ratio of Zelvane's net
# figure to the leanest plain viewer's, which is the smaller of the two. No figure is held to a
# speed.
#
# Usage: plain-viewers-run.sh PATH-TO-PLAIN-VIEWERS.SH PATH-TO-ZELVANE-BENCH
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PATH-TO-PLAIN-VIEWERS.SH PATH-TO-ZELVANE-BENCH" >&2; exit 2; }
Script=$1
Case="640x480@30 raw out=1280x720"

Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
export XDG_RUNTIME_DIR="$Work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

ZELVANE_BENCH=$2 "$Script" --warmup=1 --case="$Case" 2 >"$Work/out" 2>"$Work/err"
Status=$?
echo "== plain-viewers.sh --warmup=1 --case=\"$Case\" 2 (status $Status)"
cat "$Work/out"
grep -v '^QStandardPaths' "$Work/err" >&2

awk -v Status="$Status" -v Case="$Case" -v Most="$(( $(nproc) * 100 ))" '
function Fail(Text) { print "FAIL: " Text; ++Failures }
function Read(Line, Into,    Count, Words, Index, At) {
    Count = split(Line, Words, " ")
    for (Index = 1; Index <= Count; ++Index) {
        At = index(Words[Index], "=")
        if (At > 1)
            Into[substr(Words[Index], 1, At - 1)] = substr(Words[Index], At + 1)
    }
}
function Number(Into, What, Name,    Value) {
    Value = Into[Name]
    if (Value !~ /^-?[0-9]+(\.[0-9]+)?$/) {
        Fail(What ": " Name "=" Value " is not a finite number")
        return "bad"
    }
    return Value + 0
}
# A program line: its processor time possible, its net figure the total less the source.
function Viewer(Program, Extra,    Cpu, Source, Net, Value) {
    if (Lines[Program] != 1) {
        Fail(Lines[Program] + 0 " lines for " Program ", not 1")
        return "bad"
    }
    Read(Text[Program], Found)
    Cpu = Number(Found, Program, "cpu_pct")
    Source = Number(Found, Program, "source_cpu_pct")
    Net = Number(Found, Program, "net_cpu_pct")
    Value = Number(Found, Program, Extra)
    if (Cpu != "bad" && !(Cpu > 0 && Cpu <= Most))
        Fail(Program ": cpu_pct=" Cpu " is not above 0 and at most " Most)
    if (Source != "bad" && !(Source >= 0 && Source <= Most))
        Fail(Program ": source_cpu_pct=" Source " is not between 0 and " Most)
    if (Cpu != "bad" && Source != "bad" && Net != "bad" && (Net - (Cpu - Source) > 0.015 || (Cpu - Source) - Net > 0.015))
        Fail(Program ": net_cpu_pct=" Net " is not cpu_pct less source_cpu_pct")
    if (Value != "bad" && Value < 0)
        Fail(Program ": " Extra "=" Value " is below 0")
    delete Found
    return Net
}
NR == 1 && !/^plain viewers: Xvfb / { Fail("the first line is not the heading") }
index($0, "viewer " Case " program=") == 1 {
    Program = $0
    sub(/.* program=/, "", Program)
    sub(/ .*/, "", Program)
    ++Lines[Program]
    Text[Program] = $0
}
index($0, "ratio " Case " ") == 1 { ++Lines["ratio"]; Read($0, Ratio) }
tolower($0) ~ /=[-+]?(nan|inf)/ { Fail("a figure is not a finite number: " $0) }
{ Last = $0 }
END {
    if (Status != 0)
        Fail("plain-viewers.sh ended with status " Status)
    if (Last !~ /^plain viewers: load after: /)
        Fail("the script did not run to its end (last line: " Last ")")
    Zelvane = Viewer("zelvane", "shown_pct")
    Ffplay = Viewer("ffplay", "dropped")
    Gst = Viewer("gst", "dropped")
    if (Lines["ratio"] != 1) {
        Fail(Lines["ratio"] + 0 " ratio lines, not 1")
        exit Failures
    }
    Net = Number(Ratio, "ratio", "zelvane_net")
    LeanestNet = Number(Ratio, "ratio", "leanest_net")
    Value = Number(Ratio, "ratio", "ratio")
    if (Net != "bad" && Net != Zelvane)
        Fail("ratio: zelvane_net=" Net " is not the zelvane line net_cpu_pct=" Zelvane)
    Leanest = Ratio["leanest"]
    if (Leanest != "ffplay" && Leanest != "gst")
        Fail("ratio: leanest=" Leanest " is neither ffplay nor gst")
    else if (Ffplay != "bad" && Gst != "bad") {
        Expected = Ffplay <= Gst ? Ffplay : Gst
        if (LeanestNet != "bad" && (LeanestNet != Expected || (Leanest == "ffplay" ? Ffplay : Gst) != Expected))
            Fail("ratio: leanest=" Leanest " leanest_net=" LeanestNet " is not the smaller net of ffplay " Ffplay " and gst " Gst)
    }
    if (Net != "bad" && !(Net > 0))
        Fail("ratio: zelvane_net=" Net " is not positive")
    if (LeanestNet != "bad" && !(LeanestNet > 0))
        Fail("ratio: leanest_net=" LeanestNet " is not positive")
    if (Value != "bad" && Net > 0 && LeanestNet > 0) {
        # z / p of the very figures printed, rounded to two places.
        Exact = Net / LeanestNet
        if (!(Value > 0) || Value - Exact > 0.005 + 1e-9 || Exact - Value > 0.005 + 1e-9)
            Fail("ratio=" Value " is not zelvane_net / leanest_net = " Exact)
    }
    exit Failures
}' "$Work/out"
Failures=$?
[ "$Failures" -eq 0 ] && echo "PASS: plain-viewers.sh ran to its end with every figure present" && exit 0
exit 1
