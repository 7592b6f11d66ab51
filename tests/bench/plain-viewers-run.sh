#!/usr/bin/env bash
# bench/plain-viewers.sh for one light case in two rounds with a 1 s warm-up and a 2 s window: it
# must run to its end with status 0 and print every figure, possible and consistent. No figure is
# held to a speed.
#   Each round: every program once, in the order Zelvane, ffplay, gst, the next round the other
#   way round, the rounds one after the other; its processor time a number above 0 and at most all
#   the machine's processors (not -1, which says the program ended early), its source's between 0
#   and that, its net figure the one less the other; the frames dropped (or the share shown) not
#   below 0; the counted figures "na" where the heading says the counters are not read, numbers
#   where it says they are.
#   Each program's line: the median, lowest and highest of its rounds' figures, the dropped frames
#   their sum, the share shown the lowest.
#   The ratio: the leanest plain viewer the one with the smaller median net figure, the ratio
#   Zelvane's median over its median, and the lowest and highest of the rounds' own ratios.
#
# Usage: plain-viewers-run.sh PATH-TO-PLAIN-VIEWERS.SH PATH-TO-ZELVANE-BENCH
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PATH-TO-PLAIN-VIEWERS.SH PATH-TO-ZELVANE-BENCH" >&2; exit 2; }
Script=$1
Case="640x480@30 raw out=1280x720"
Rounds=2

Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
export XDG_RUNTIME_DIR="$Work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

ZELVANE_BENCH=$2 "$Script" --warmup=1 --rounds=$Rounds --case="$Case" 2 >"$Work/out" 2>"$Work/err"
Status=$?
echo "== plain-viewers.sh --warmup=1 --rounds=$Rounds --case=\"$Case\" 2 (status $Status)"
cat "$Work/out"
grep -v '^QStandardPaths' "$Work/err" >&2

awk -v Status="$Status" -v Case="$Case" -v Rounds="$Rounds" -v Most="$(( $(nproc) * 100 ))" '
function Fail(Text) { print "FAIL: " Text; ++Failures }
function Read(Line, Prefix,    Count, Words, Index, At) {
    Count = split(Line, Words, " ")
    for (Index = 1; Index <= Count; ++Index) {
        At = index(Words[Index], "=")
        if (At > 1)
            Field[Prefix, substr(Words[Index], 1, At - 1)] = substr(Words[Index], At + 1)
    }
}
function Number(Prefix, Name,    Value) {
    Value = Field[Prefix, Name]
    if (Value !~ /^-?[0-9]+(\.[0-9]+)?$/) {
        Fail(Prefix ": " Name "=" Value " is not a finite number")
        return "bad"
    }
    return Value + 0
}
function Near(What, Printed, Expected) {
    if (Printed == "bad" || Expected == "bad")
        return
    if (Printed - Expected > 0.005 + 1e-9 || Expected - Printed > 0.005 + 1e-9)
        Fail(What "=" Printed " is not " Expected " rounded to two places")
}
NR == 1 && !/^plain viewers: Xvfb / { Fail("the first line is not the heading") }
NR == 2 {
    if ($0 ~ /^counters: not available \(.+\)/) Counting = 0
    else if ($0 ~ /^counters: instructions and cycles /) Counting = 1
    else Fail("the second line does not say whether the counters are read: " $0)
}
index($0, "round " Case " round=") == 1 {
    Program = $0; sub(/.* program=/, "", Program); sub(/ .*/, "", Program)
    R = $0; sub(/.* round=/, "", R); sub(/ .*/, "", R)
    Key = Program " " R
    ++Lines[Key]
    Read($0, Key)
    Order = Order " " Key
}
index($0, "viewer " Case " program=") == 1 {
    Program = $0; sub(/.* program=/, "", Program); sub(/ .*/, "", Program)
    ++Lines[Program]
    Read($0, Program)
}
index($0, "ratio " Case " ") == 1 { ++Lines["ratio"]; Read($0, "ratio") }
tolower($0) ~ /=[-+]?(nan|inf)/ { Fail("a figure is not a finite number: " $0) }
{ Last = $0 }

# A round line: its processor time possible, its net figure the total less the source.
function CheckRound(Key, Extra,    Cpu, Source, Net, Value, Name, Count) {
    Cpu = Number(Key, "cpu_pct")
    Source = Number(Key, "source_cpu_pct")
    Net = Number(Key, "net_cpu_pct")
    Value = Number(Key, Extra)
    Number(Key, "load")
    if (Cpu != "bad" && !(Cpu > 0 && Cpu <= Most))
        Fail(Key ": cpu_pct=" Cpu " is not above 0 and at most " Most)
    if (Source != "bad" && !(Source >= 0 && Source <= Most))
        Fail(Key ": source_cpu_pct=" Source " is not between 0 and " Most)
    if (Cpu != "bad" && Source != "bad" && Net != "bad" && (Net - (Cpu - Source) > 0.015 || (Cpu - Source) - Net > 0.015))
        Fail(Key ": net_cpu_pct=" Net " is not cpu_pct less source_cpu_pct")
    if (Value != "bad" && Value < 0)
        Fail(Key ": " Extra "=" Value " is below 0")
    split("instructions_per_frame cycles_per_frame", Count, " ")
    for (Name = 1; Name <= 2; ++Name)
        if (Counting)
            Number(Key, Count[Name])
        else if (Field[Key, Count[Name]] != "na")
            Fail(Key ": " Count[Name] "=" Field[Key, Count[Name]] " where the counters are not read, not na")
}

# The median of the rounds figure Name of Program (two rounds: their mean).
function Median(Program, Name) { return (Field[Program " 1", Name] + Field[Program " 2", Name]) / 2 }
function Lowest(Program, Name) { return Field[Program " 1", Name] + 0 < Field[Program " 2", Name] + 0 ? Field[Program " 1", Name] + 0 : Field[Program " 2", Name] + 0 }
function Highest(Program, Name) { return Field[Program " 1", Name] + 0 > Field[Program " 2", Name] + 0 ? Field[Program " 1", Name] + 0 : Field[Program " 2", Name] + 0 }

function CheckViewer(Program, Extra,    Value) {
    if (Lines[Program] != 1) {
        Fail(Lines[Program] + 0 " lines for " Program ", not 1")
        return
    }
    if (Field[Program, "rounds"] != Rounds)
        Fail(Program ": rounds=" Field[Program, "rounds"] ", not " Rounds)
    Near(Program " net_cpu_pct", Number(Program, "net_cpu_pct"), Median(Program, "net_cpu_pct"))
    Near(Program " cpu_pct", Number(Program, "cpu_pct"), Median(Program, "cpu_pct"))
    Near(Program " source_cpu_pct", Number(Program, "source_cpu_pct"), Median(Program, "source_cpu_pct"))
    Near(Program " net_min", Number(Program, "net_min"), Lowest(Program, "net_cpu_pct"))
    Near(Program " net_max", Number(Program, "net_max"), Highest(Program, "net_cpu_pct"))
    Value = Number(Program, Extra)
    if (Extra == "dropped" && Value != "bad" && Value != Field[Program " 1", Extra] + Field[Program " 2", Extra])
        Fail(Program ": dropped=" Value " is not the sum of the rounds")
    if (Extra == "shown_pct")
        Near(Program " shown_pct", Value, Lowest(Program, Extra))
    if (Counting) {
        Number(Program, "instructions_per_frame")
        Number(Program, "cycles_per_frame")
    } else if (Field[Program, "instructions_per_frame"] != "na" || Field[Program, "cycles_per_frame"] != "na")
        Fail(Program ": counted figures where the counters are not read, not na")
}

END {
    if (Status != 0)
        Fail("plain-viewers.sh ended with status " Status)
    if (Last !~ /^plain viewers: load after: /)
        Fail("the script did not run to its end (last line: " Last ")")
    Expected = " zelvane 1 ffplay 1 gst 1 gst 2 ffplay 2 zelvane 2"
    if (Order != Expected)
        Fail("the rounds ran as" Order ", not as" Expected)
    split("zelvane ffplay gst", Programs, " ")
    for (P = 1; P <= 3; ++P)
        for (R = 1; R <= Rounds; ++R) {
            Key = Programs[P] " " R
            if (Lines[Key] != 1)
                Fail(Lines[Key] + 0 " round lines for " Key ", not 1")
            else
                CheckRound(Key, Programs[P] == "zelvane" ? "shown_pct" : "dropped")
        }
    CheckViewer("zelvane", "shown_pct")
    CheckViewer("ffplay", "dropped")
    CheckViewer("gst", "dropped")
    if (Lines["ratio"] != 1) {
        Fail(Lines["ratio"] + 0 " ratio lines, not 1")
        exit Failures
    }
    Net = Number("ratio", "zelvane_net")
    LeanestNet = Number("ratio", "leanest_net")
    Value = Number("ratio", "ratio")
    if (Net != "bad" && Net != Field["zelvane", "net_cpu_pct"])
        Fail("ratio: zelvane_net=" Net " is not the zelvane line net_cpu_pct=" Field["zelvane", "net_cpu_pct"])
    Leanest = Field["ratio", "leanest"]
    Ffplay = Field["ffplay", "net_cpu_pct"] + 0
    Gst = Field["gst", "net_cpu_pct"] + 0
    if (Leanest != "ffplay" && Leanest != "gst") {
        Fail("ratio: leanest=" Leanest " is neither ffplay nor gst")
        exit Failures
    }
    Expected = Ffplay <= Gst ? Ffplay : Gst
    if (LeanestNet != "bad" && (LeanestNet != Expected || Field[Leanest, "net_cpu_pct"] + 0 != Expected))
        Fail("ratio: leanest=" Leanest " leanest_net=" LeanestNet " is not the smaller median net of ffplay " Ffplay " and gst " Gst)
    if (Net != "bad" && !(Net > 0))
        Fail("ratio: zelvane_net=" Net " is not positive")
    if (LeanestNet != "bad" && !(LeanestNet > 0))
        Fail("ratio: leanest_net=" LeanestNet " is not positive")
    if (Value != "bad" && Net > 0 && LeanestNet > 0)
        Near("ratio", Value, Net / LeanestNet)
    # The rounds own ratios, of the figures their lines print.
    for (R = 1; R <= Rounds; ++R)
        Ratio[R] = Field["zelvane " R, "net_cpu_pct"] / Field[Leanest " " R, "net_cpu_pct"]
    Near("ratio_min", Number("ratio", "ratio_min"), Ratio[1] < Ratio[2] ? Ratio[1] : Ratio[2])
    Near("ratio_max", Number("ratio", "ratio_max"), Ratio[1] > Ratio[2] ? Ratio[1] : Ratio[2])
    if (Counting)
        Number("ratio", "instructions_ratio")
    else if (Field["ratio", "instructions_ratio"] != "na")
        Fail("ratio: instructions_ratio=" Field["ratio", "instructions_ratio"] " where the counters are not read, not na")
    exit Failures
}' "$Work/out"
Failures=$?
[ "$Failures" -eq 0 ] && echo "PASS: plain-viewers.sh ran to its end with every figure possible and consistent" && exit 0
exit 1
