#!/usr/bin/env bash
# Processor time of Zelvane's snake view beside two plain viewers, measured in interleaved rounds
# in the same run on the same machine: ffplay and a gst-launch-1.0 pipeline into ximagesink. All
# three run under one Xvfb (screen 1920x1080x24) with openbox, in a window of 1280x720 (windowed)
# or over the whole 1920x1080 screen (full screen), at the same camera sizes and rates.
#
# Each program's whole-process processor time (utime + stime of /proc/PID/stat) is taken over a
# window after a warm-up; its source's own cost is measured the same way with the same source and
# no display, and subtracted to give the net figure:
#   Zelvane  zelvane-bench e2e --case=... under the same DISPLAY (it shows a real X window there);
#            it measures itself with getrusage over its own window, and its test camera alone
#            into a fakesink (source_cpu_pct, see bench/EndToEnd.cpp)
#   ffplay   raw: lavfi testsrc2 turned into YUY2 as a webcam sends it; JPEG: an MJPEG file of the
#            test camera's own JPEG frames (zelvane-bench jpeg-frames); source: the same input into
#            ffmpeg -re ... -f null
#   gst      raw: videotestsrc is-live=true in YUY2, videoscale to the output, videoconvert,
#            ximagesink; JPEG: the same file by filesrc, matroskademux, jpegdec; source: the same
#            source into a fakesink
# The X server's own work (Xvfb putting the images on its screen) is counted for none of them.
# Frames the plain viewers dropped inside the window are printed too (ffplay's fd=, the QoS
# messages of the GStreamer pipeline); Zelvane prints the share of the camera's frames it showed.
# ffplay renders with SDL's default renderer (under Xvfb: OpenGL on Mesa's software rasteriser).
#
# Rounds: on a shared machine a neighbour's burst or a change of clock frequency lasts seconds, so
# one measurement of each program in turn puts it on one side only. Each case is measured in
# several rounds, every program once per round, the order reversed every other round (Zelvane,
# ffplay, gst, then gst, ffplay, Zelvane, ...), so that a slow drift of the machine's load falls on
# every program alike. Each program's figure is the median of its rounds, with the lowest and the
# highest beside it; the ratio is that of the medians, and its spread the lowest and highest of
# the rounds' own ratios (Zelvane's net over the leanest viewer's net in the same round).
#
# Instructions and cycles: where the kernel's performance counters count them (perf stat; a
# virtual machine often has none), each program's instructions retired and cycles over its window,
# per frame shown, net of its source's per frame made, are printed beside the processor time: a
# figure that other processes on the machine move much less than processor time. The frames a
# plain viewer showed are the camera's rate times the window less those it dropped; Zelvane counts
# its own (zelvane-bench e2e). Where the counters cannot be read the figures are "na" and the
# heading says why.
#
# Output: a heading, a line saying whether the counters are read, then for each case one line per
# program and round, one per program with its medians, and one with the ratio:
#   round <case> round=<r> program=<name> cpu_pct=<x> source_cpu_pct=<s> net_cpu_pct=<x - s>
#     dropped=<n>|shown_pct=<z> instructions_per_frame=<i>|na cycles_per_frame=<c>|na load=<1-min load>
#   viewer <case> program=<name> rounds=<measured> net_cpu_pct=<median> net_min=<lowest>
#     net_max=<highest> cpu_pct=<median> source_cpu_pct=<median> dropped=<sum>|shown_pct=<lowest>
#     instructions_per_frame=<median>|na cycles_per_frame=<median>|na
#   ratio <case> zelvane_net=<median> leanest=<name> leanest_net=<median> ratio=<z / p>
#     ratio_min=<lowest round's ratio> ratio_max=<highest> instructions_ratio=<median i / median i>|na
# The leanest plain viewer is the one with the smaller median net figure. A program that fails or
# ends before its window is over (cpu_pct=-1 on its round line) is told on stderr and left out of
# the medians; the script still runs every case, then ends with status 1.
# Usage: bench/plain-viewers.sh [--warmup=S] [--rounds=N] [--viewers=ffplay,gst|ffplay|gst]
#                               [--case="WxH@R raw|jpeg out=WxH" ...] [SECONDS]
#   SECONDS    the window, 10 s unless given
#   --warmup   3 s unless given
#   --rounds   5 unless given
#   --viewers  the plain viewers measured, both unless given (ffplay under Xvfb costs two to ten
#              times the GStreamer pipeline and takes a whole core of a small machine)
#   --case     runs the cases named (as zelvane-bench e2e names them; out= the 1280x720 window or
#              the 1920x1080 screen) instead of the seven below
# Needs the test packages (scripts/install-deps.sh test) and a Release build in build/ with the
# benchmark (ZELVANE_BENCH names another zelvane-bench); perf (linux-perf) for the counters.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${ZELVANE_BENCH:-$root/build/bench/zelvane-bench}
window=10
warmup=3
rounds=5
viewers=(ffplay gst)
ticks=$(getconf CLK_TCK)

# Case lines: camera width, height, rate, format (raw or jpeg), output width, height.
cases=(
  "640 480 30 raw 1280 720"
  "640 480 30 raw 1920 1080"
  "1280 720 60 raw 1280 720"
  "1280 720 60 raw 1920 1080"
  "1920 1080 30 raw 1280 720"
  "1920 1080 30 raw 1920 1080"
  "1920 1080 30 jpeg 1920 1080"
)
chosen=()
number='^[0-9]+([.][0-9]+)?$'
for arg in "$@"; do
  case $arg in
    --warmup=*)
      warmup=${arg#--warmup=}
      [[ $warmup =~ $number ]] || { echo "plain-viewers: $arg is not a number of seconds" >&2; exit 2; } ;;
    --rounds=*)
      rounds=${arg#--rounds=}
      [[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "plain-viewers: $arg is not a number of rounds" >&2; exit 2; } ;;
    --viewers=*)
      case ${arg#--viewers=} in
        ffplay,gst | gst,ffplay) viewers=(ffplay gst) ;;
        ffplay) viewers=(ffplay) ;;
        gst) viewers=(gst) ;;
        *) echo "plain-viewers: $arg names neither ffplay nor gst, or both" >&2; exit 2 ;;
      esac ;;
    --case=*)
      if [[ ${arg#--case=} =~ ^([0-9]+)x([0-9]+)@([0-9]+)\ (raw|jpeg)\ out=(1280x720|1920x1080)$ ]]; then
        chosen+=("${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[5]/x/ }")
      else
        echo "plain-viewers: $arg is not a case such as --case=\"640x480@30 raw out=1280x720\"" >&2
        exit 2
      fi ;;
    *)
      window=$arg
      [[ $window =~ $number ]] || { echo "plain-viewers: $arg is not a number of seconds" >&2; exit 2; } ;;
  esac
done
[ ${#chosen[@]} -gt 0 ] && cases=("${chosen[@]}")

needed=(Xvfb openbox xdpyinfo)
[[ " ${viewers[*]} " == *" ffplay "* ]] && needed+=(ffplay)
needed+=(ffmpeg gst-launch-1.0)
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null || { echo "plain-viewers: $tool is missing (scripts/install-deps.sh test)" >&2; exit 1; }
done
[ -x "$bench" ] || { echo "plain-viewers: no $bench (build with -DZELVANE_BUILD_BENCH=ON)" >&2; exit 1; }

work=$(mktemp -d)
started=() # Xvfb and openbox, ended last
current="" # the program being measured
cleanup() {
  [ -n "$current" ] && kill "$current" 2>/dev/null
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Whether perf stat counts instructions and cycles here: "" when it does, else why not. Asked of
# the machine, never assumed: a virtual machine without counters makes perf print "<not supported>",
# perf_event_paranoid or a container can refuse them, and perf may not be installed at all.
CountersMissing() {
  command -v perf >/dev/null || { echo "perf is not installed (linux-perf)"; return; }
  local out
  out=$(perf stat -x, -e instructions,cycles -- true 2>&1 >/dev/null) \
    || { echo "perf stat failed: $(tail -n 1 <<<"$out")"; return; }
  # An event perf could count only in user space is named with its modifier ("instructions:u").
  awk -F, '
    { sub(/:.*/, "", $3) }
    $3 == "instructions" || $3 == "cycles" { seen[$3] = 1; if ($1 !~ /^[0-9]+$/ || $1 == 0) bad = bad " " $3 " " $1 }
    END {
      if (!seen["instructions"] || !seen["cycles"]) print "perf stat printed no count of instructions and cycles"
      else if (bad != "") print "perf stat reads" bad
    }' <<<"$out"
}
counters_missing=$(CountersMissing)

# The X server on a display number it picks itself (free at that moment, whoever else starts
# one), then the window manager.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
started+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "plain-viewers: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
export DISPLAY
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "plain-viewers: Xvfb on $DISPLAY does not answer" >&2; exit 1; }
openbox >"$work/openbox.log" 2>&1 &
started+=($!)
sleep 1
gst-launch-1.0 -q videotestsrc num-buffers=1 ! ximagesink >/dev/null 2>&1 \
  || { echo "plain-viewers: GStreamer cannot show a picture with ximagesink (gstreamer1.0-x)" >&2; exit 1; }

# The test camera's JPEG frames, the very ones Zelvane decodes, in an MJPEG file of 30 frames a
# second long enough for a run (a plain viewer plays a file at its own rate); made when a case
# needs it.
if [[ " ${cases[*]} " == *" jpeg "* ]]; then
  "$bench" jpeg-frames "$work" >/dev/null || exit 1
  ffmpeg -hide_banner -loglevel error -framerate 30 -stream_loop -1 -i "$work/frame%02d.jpg" -c copy \
    -t "$(awk -v w="$warmup" -v s="$window" 'BEGIN { print int(w + s + 5.999) }')" "$work/mjpeg.mkv" || exit 1
fi

# Processor ticks (utime + stime) of process $1 so far, -1 when it has ended; the fields after the
# name in parentheses, the first of them its state (Z: ended, not yet waited for).
Ticks() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo -1; return; }
  stat=${stat##*) }
  set -- $stat
  [ "$1" = Z ] && { echo -1; return; }
  echo $((${12} + ${13}))
}

# Frames dropped so far by the program run last: ffplay's fd= on its status line; for a GStreamer
# pipeline the sum over its elements of the last QoS message's dropped count.
Dropped() {
  case $1 in
    ffplay) tr '\r' '\n' <"$work/stderr" | sed -n 's/.*fd= *\([0-9]*\).*/\1/p' | tail -n 1 ;;
    gst) sed -n 's/.*element "\([^"]*\)" (qos).*dropped=(guint64)\([0-9]*\).*/\1 \2/p' "$work/stdout" \
      | awk '{ last[$1] = $2 } END { total = 0; for (e in last) total += last[e]; print total }' ;;
    *) echo 0 ;;
  esac
}

# The window itself: a sleep, or where the counters are read perf stat attached to process $1 for
# the same time (it counts every thread of the process, and those they start); sets instructions
# and cycles to its counts, or "na".
Window() {
  instructions=na cycles=na
  if [ -n "$counters_missing" ]; then
    sleep "$window"
    return
  fi
  perf stat -x, -o "$work/perf" -e instructions,cycles -p "$1" -- sleep "$window" 2>/dev/null
  read -r instructions cycles < <(awk -F, '
    { sub(/:.*/, "", $3) }
    $3 == "instructions" && $1 ~ /^[0-9]+$/ { i = $1 }
    $3 == "cycles" && $1 ~ /^[0-9]+$/ { c = $1 }
    END { print (i == "" ? "na" : i), (c == "" ? "na" : c) }' "$work/perf" 2>/dev/null || echo na na)
}

# End PID: asks the program to end (SIGINT, as Ctrl+C), then tells it (SIGTERM), then kills it,
# each after it had up to 2 s; waits for it. ffplay ends from inside its signal handler and can
# hang there, whatever signal it is sent next, now and then.
End() {
  local signal
  for signal in INT TERM KILL; do
    kill -$signal "$1" 2>/dev/null || break
    for _ in $(seq 20); do
      [ "$(Ticks "$1")" = -1 ] && break 2
      sleep 0.1
    done
  done
  wait "$1" 2>/dev/null
}

# Measure KIND COMMAND...: runs COMMAND, waits for the warm-up, and sets cpu to its processor time
# over the window as a percentage of one core (-1 when it ended early), dropped to the frames it
# dropped in the window (KIND as for Dropped), instructions and cycles as Window does.
Measure() {
  local kind=$1 pid before after dropped_before
  shift
  "$@" >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  current=$pid
  sleep "$warmup"
  before=$(Ticks $pid)
  dropped_before=$(Dropped "$kind")
  Window $pid
  after=$(Ticks $pid)
  dropped=$(($(Dropped "$kind") - ${dropped_before:-0}))
  End $pid
  current=""
  if [ "$before" -lt 0 ] || [ "$after" -lt 0 ]; then
    cpu=-1
    echo "plain-viewers: $1 ended before the end of its window: $(tail -n 3 "$work/stderr")" >&2
    failed=1
  else
    cpu=$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$window" 'BEGIN { printf "%.2f", t / hz / s * 100 }')
  fi
}

# Net TOTAL SOURCE: the one less the other; na when either program failed (-1).
Net() { awk -v a="$1" -v b="$2" 'BEGIN { if (a < 0 || b < 0) print "na"; else printf "%.2f", a - b }'; }

# PerFrame COUNT FRAMES SOURCE-COUNT SOURCE-FRAMES: the count per frame net of the source's per
# frame, rounded to a whole number; na when a count is missing or there were no frames.
PerFrame() {
  awk -v c="$1" -v f="$2" -v sc="$3" -v sf="$4" 'BEGIN {
    if (c == "na" || sc == "na" || !(f > 0) || !(sf > 0)) print "na"; else printf "%.0f", c / f - sc / sf }'
}

# Stats VALUE...: "median lowest highest count" of the values that are numbers (the na of a failed
# round left out); "na na na 0" when none is.
Stats() {
  printf '%s\n' "$@" | awk '
    /^-?[0-9]+([.][0-9]+)?$/ { v[++n] = $1 + 0 }
    END {
      if (n == 0) { print "na na na 0"; exit }
      for (i = 2; i <= n; ++i) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; --j) v[j + 1] = v[j]; v[j + 1] = x }
      m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      printf "%.2f %.2f %.2f %d\n", m, v[1], v[n], n
    }'
}

Load() { cut -d' ' -f1 /proc/loadavg; }

# One round of one program at the current case: prints its round line, appends its figures to the
# program's lists (na for all of them when it failed) and sets net[PROGRAM] to its net figure.
declare -A nets sources cpus perframe cyclesframe extra net roundnet median_of ins_of
RoundZelvane() {
  local load
  load=$(Load)
  "$bench" e2e --seconds="$window" --case="$name" >"$work/zelvane.stdout" 2>"$work/zelvane.stderr" \
    || { echo "plain-viewers: zelvane-bench e2e failed at $name: $(grep -v '^QStandardPaths' "$work/zelvane.stderr")" >&2; failed=1; }
  local summary z_cpu z_source z_net z_shown z_ins z_cyc
  summary=$(grep '^summary e2e' "$work/zelvane.stdout")
  z_cpu=$(sed -n 's/.* cpu_pct=\([0-9.-]*\).*/\1/p' <<<"$summary")
  z_source=$(sed -n 's/.* source_cpu_pct=\([0-9.-]*\).*/\1/p' <<<"$summary")
  z_net=$(sed -n 's/.* net_cpu_pct=\([0-9.-]*\).*/\1/p' <<<"$summary")
  z_shown=$(sed -n 's/.* shown_pct=\([0-9.-]*\).*/\1/p' <<<"$summary")
  z_ins=$(sed -n 's/.* net_instructions_per_frame=\([0-9na.-]*\).*/\1/p' <<<"$summary")
  z_cyc=$(sed -n 's/.* net_cycles_per_frame=\([0-9na.-]*\).*/\1/p' <<<"$summary")
  [ -n "$counters_missing" ] || [ -z "$z_ins" ] && z_ins=na z_cyc=na
  if [ -z "$z_net" ]; then
    z_cpu=-1 z_source=-1 z_net=na z_shown=0
    echo "round $name round=$round program=zelvane cpu_pct=-1 source_cpu_pct=-1 net_cpu_pct=na shown_pct=0 instructions_per_frame=na cycles_per_frame=na load=$load"
    z_cpu=na z_source=na z_shown=na z_ins=na z_cyc=na
  else
    echo "round $name round=$round program=zelvane cpu_pct=$z_cpu source_cpu_pct=$z_source net_cpu_pct=$z_net shown_pct=$z_shown instructions_per_frame=$z_ins cycles_per_frame=$z_cyc load=$load"
  fi
  nets[zelvane]+=" $z_net" cpus[zelvane]+=" $z_cpu" sources[zelvane]+=" $z_source"
  perframe[zelvane]+=" $z_ins" cyclesframe[zelvane]+=" $z_cyc" extra[zelvane]+=" $z_shown"
  net[zelvane]=$z_net
}

RoundPlain() {
  local program=$1 load p_cpu p_dropped p_ins p_cyc p_net frames source_frames
  load=$(Load)
  if [ "$program" = ffplay ]; then
    if [ "$format" = raw ]; then
      input=(-f lavfi -i "testsrc2=size=${w}x${h}:rate=${rate},format=yuyv422")
    else
      input=(-i "$work/mjpeg.mkv")
    fi
    Measure ffplay ffplay -hide_banner -loglevel info -an "${ffsize[@]}" "${input[@]}"
    p_cpu=$cpu p_dropped=$dropped p_ins=$instructions p_cyc=$cycles
    if [ "$format" = raw ]; then
      Measure ffmpeg ffmpeg -hide_banner -loglevel error -re "${input[@]}" -f null -
    else
      Measure ffmpeg ffmpeg -hide_banner -loglevel error -re "${input[@]}" -c copy -f null -
    fi
  else
    if [ "$format" = raw ]; then
      source="videotestsrc is-live=true ! video/x-raw,format=YUY2,width=$w,height=$h,framerate=$rate/1"
      decode=""
    else
      source="filesrc location=$work/mjpeg.mkv ! matroskademux"
      decode="! jpegdec"
    fi
    # -m prints the bus's messages, among them the QoS messages that count dropped frames.
    Measure gst gst-launch-1.0 -m $source $decode ! videoscale \
      ! "video/x-raw,width=$ow,height=$oh,pixel-aspect-ratio=1/1" ! videoconvert ! ximagesink
    p_cpu=$cpu p_dropped=$dropped p_ins=$instructions p_cyc=$cycles
    Measure gst gst-launch-1.0 -q $source ! fakesink sync=true
  fi
  p_net=$(Net "$p_cpu" "$cpu")
  # Frames shown and made in the window: the sources run at the camera's rate.
  frames=$(awk -v r="$rate" -v s="$window" -v d="$p_dropped" 'BEGIN { print r * s - d }')
  source_frames=$(awk -v r="$rate" -v s="$window" 'BEGIN { print r * s }')
  p_ins=$(PerFrame "$p_ins" "$frames" "$instructions" "$source_frames")
  p_cyc=$(PerFrame "$p_cyc" "$frames" "$cycles" "$source_frames")
  echo "round $name round=$round program=$program cpu_pct=$p_cpu source_cpu_pct=$cpu net_cpu_pct=$p_net dropped=$p_dropped instructions_per_frame=$p_ins cycles_per_frame=$p_cyc load=$load"
  local source_cpu=$cpu
  [ "$p_net" = na ] && p_cpu=na source_cpu=na p_dropped=na p_ins=na p_cyc=na
  nets[$program]+=" $p_net" cpus[$program]+=" $p_cpu" sources[$program]+=" $source_cpu"
  perframe[$program]+=" $p_ins" cyclesframe[$program]+=" $p_cyc" extra[$program]+=" $p_dropped"
  net[$program]=$p_net
}

failed=0 # set when a program failed or ended early: the script still runs to its end, then fails
echo "plain viewers: Xvfb $DISPLAY 1920x1080x24 with openbox, warm-up ${warmup} s, window ${window} s, $rounds rounds, viewers ${viewers[*]}; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "$counters_missing" ]; then
  echo "counters: not available ($counters_missing): instructions and cycles per frame are na"
else
  echo "counters: instructions and cycles per frame from perf stat"
fi
programs=(zelvane "${viewers[@]}")
for line in "${cases[@]}"; do
  read -r w h rate format ow oh <<<"$line"
  name="${w}x${h}@${rate} ${format} out=${ow}x${oh}"
  if [ "$ow" = 1920 ]; then ffsize=(-fs); else ffsize=(-x "$ow" -y "$oh"); fi
  nets=() sources=() cpus=() perframe=() cyclesframe=() extra=()
  for ((round = 1; round <= rounds; ++round)); do
    net=()
    # Every other round in the opposite order: a drift of the machine's load over a round then
    # favours no program.
    order=("${programs[@]}")
    if ((round % 2 == 0)); then
      order=()
      for ((i = ${#programs[@]} - 1; i >= 0; --i)); do order+=("${programs[i]}"); done
    fi
    for program in "${order[@]}"; do
      if [ "$program" = zelvane ]; then RoundZelvane; else RoundPlain "$program"; fi
    done
    for program in "${viewers[@]}"; do roundnet[$program,$round]=${net[$program]}; done
    roundnet[zelvane,$round]=${net[zelvane]}
  done

  for program in "${programs[@]}"; do
    read -r median lowest highest measured < <(Stats ${nets[$program]})
    read -r cpu_median _ _ _ < <(Stats ${cpus[$program]})
    read -r source_median _ _ _ < <(Stats ${sources[$program]})
    read -r ins_median _ _ _ < <(Stats ${perframe[$program]})
    read -r cyc_median _ _ _ < <(Stats ${cyclesframe[$program]})
    [ "$ins_median" = na ] || ins_median=${ins_median%.*}
    [ "$cyc_median" = na ] || cyc_median=${cyc_median%.*}
    if [ "$program" = zelvane ]; then
      read -r _ shown _ _ < <(Stats ${extra[$program]})
      detail="shown_pct=$shown"
    else
      detail="dropped=$(printf '%s\n' ${extra[$program]} | awk '/^[0-9]+$/ { t += $1 } END { print t + 0 }')"
    fi
    median_of[$program]=$median
    ins_of[$program]=$ins_median
    echo "viewer $name program=$program rounds=$measured net_cpu_pct=$median net_min=$lowest net_max=$highest cpu_pct=$cpu_median source_cpu_pct=$source_median $detail instructions_per_frame=$ins_median cycles_per_frame=$cyc_median"
  done

  # The leanest plain viewer by its median; the rounds' own ratios against it give the spread.
  leanest="" leanest_net=na
  for program in "${viewers[@]}"; do
    m=${median_of[$program]}
    [ "$m" = na ] && continue
    if [ -z "$leanest" ] || awk -v a="$m" -v b="$leanest_net" 'BEGIN { exit !(a < b) }'; then
      leanest=$program leanest_net=$m
    fi
  done
  ratios=()
  for ((round = 1; round <= rounds; ++round)); do
    ratios+=("$(awk -v z="${roundnet[zelvane,$round]}" -v p="${roundnet[${leanest:-none},$round]:-na}" \
      'BEGIN { if (z ~ /^[0-9.]+$/ && p ~ /^[0-9.]+$/ && p > 0) printf "%.2f", z / p; else print "na" }')")
  done
  read -r _ ratio_min ratio_max _ < <(Stats "${ratios[@]}")
  ratio=$(awk -v z="${median_of[zelvane]}" -v p="$leanest_net" \
    'BEGIN { if (z != "na" && p != "na" && p > 0) printf "%.2f", z / p; else print "na" }')
  ins_ratio=$(awk -v z="${ins_of[zelvane]}" -v p="${ins_of[${leanest:-none}]:-na}" \
    'BEGIN { if (z != "na" && p != "na" && p > 0) printf "%.2f", z / p; else print "na" }')
  echo "ratio $name zelvane_net=${median_of[zelvane]} leanest=${leanest:-none} leanest_net=$leanest_net ratio=$ratio ratio_min=$ratio_min ratio_max=$ratio_max instructions_ratio=$ins_ratio"
done
echo "plain viewers: load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
