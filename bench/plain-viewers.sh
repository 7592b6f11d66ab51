#!/usr/bin/env bash
# Processor time of Zelvane's snake view beside two plain viewers, measured in turn in the same run
# on the same machine: ffplay and a gst-launch-1.0 pipeline into ximagesink. All three run under
# one Xvfb (screen 1920x1080x24) with openbox, in a window of 1280x720 (windowed) or over the whole
# 1920x1080 screen (full screen), at the same camera sizes and rates.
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
# One line per program and case, then one per case with the ratio of Zelvane's net figure to the
# leanest plain viewer's:
#   viewer <case> program=<name> cpu_pct=<x> source_cpu_pct=<s> net_cpu_pct=<x - s> dropped=<n>|shown_pct=<z>
#   ratio <case> zelvane_net=<z> leanest=<name> leanest_net=<p> ratio=<z / p>
# A program that fails or ends before its window is over (cpu_pct=-1) is told on stderr; the
# script still runs every case, then ends with status 1.
# Usage: bench/plain-viewers.sh [--warmup=S] [--case="WxH@R raw|jpeg out=WxH" ...] [SECONDS]
#   SECONDS   the window, 10 s unless given
#   --warmup  3 s unless given
#   --case    runs the cases named (as zelvane-bench e2e names them; out= the 1280x720 window or
#             the 1920x1080 screen) instead of the seven below
# Needs the test packages (scripts/install-deps.sh test) and a Release build in build/ with the
# benchmark (ZELVANE_BENCH names another zelvane-bench).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${ZELVANE_BENCH:-$root/build/bench/zelvane-bench}
window=10
warmup=3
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

for tool in Xvfb openbox ffplay ffmpeg gst-launch-1.0 xdpyinfo; do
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

# Measure KIND COMMAND...: runs COMMAND, waits for the warm-up, and sets cpu to its processor time
# over the window as a percentage of one core (-1 when it ended early) and dropped to the frames
# it dropped in the window (KIND as for Dropped).
Measure() {
  local kind=$1 pid before after dropped_before
  shift
  "$@" >"$work/stdout" 2>"$work/stderr" &
  pid=$!
  current=$pid
  sleep "$warmup"
  before=$(Ticks $pid)
  dropped_before=$(Dropped "$kind")
  sleep "$window"
  after=$(Ticks $pid)
  dropped=$(($(Dropped "$kind") - ${dropped_before:-0}))
  kill -INT $pid 2>/dev/null
  sleep 0.5
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  current=""
  if [ "$before" -lt 0 ] || [ "$after" -lt 0 ]; then
    cpu=-1
    echo "plain-viewers: $1 ended before the end of its window: $(tail -n 3 "$work/stderr")" >&2
    failed=1
  else
    cpu=$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$window" 'BEGIN { printf "%.2f", t / hz / s * 100 }')
  fi
}

Net() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }

failed=0 # set when a program failed or ended early: the script still runs to its end, then fails
echo "plain viewers: Xvfb $DISPLAY 1920x1080x24 with openbox, warm-up ${warmup} s, window ${window} s; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for line in "${cases[@]}"; do
  read -r w h rate format ow oh <<<"$line"
  name="${w}x${h}@${rate} ${format} out=${ow}x${oh}"
  if [ "$ow" = 1920 ]; then ffsize=(-fs); else ffsize=(-x "$ow" -y "$oh"); fi
  mjpeg="$work/mjpeg.mkv"

  # Zelvane.
  "$bench" e2e --seconds="$window" --case="$name" >"$work/zelvane.stdout" 2>"$work/zelvane.stderr" \
    || { echo "plain-viewers: zelvane-bench e2e failed at $name: $(grep -v '^QStandardPaths' "$work/zelvane.stderr")" >&2; failed=1; }
  summary=$(grep '^summary e2e' "$work/zelvane.stdout")
  z_cpu=$(sed -n 's/.* cpu_pct=\([0-9.-]*\).*/\1/p' <<<"$summary")
  z_source=$(sed -n 's/.* source_cpu_pct=\([0-9.-]*\).*/\1/p' <<<"$summary")
  z_net=$(sed -n 's/.* net_cpu_pct=\([0-9.-]*\).*/\1/p' <<<"$summary")
  z_shown=$(sed -n 's/.* shown_pct=\([0-9.-]*\).*/\1/p' <<<"$summary")
  echo "viewer $name program=zelvane cpu_pct=$z_cpu source_cpu_pct=$z_source net_cpu_pct=$z_net shown_pct=$z_shown"

  # ffplay.
  if [ "$format" = raw ]; then
    input=(-f lavfi -i "testsrc2=size=${w}x${h}:rate=${rate},format=yuyv422")
  else
    input=(-i "$mjpeg")
  fi
  Measure ffplay ffplay -hide_banner -loglevel info -an "${ffsize[@]}" "${input[@]}"
  f_cpu=$cpu f_dropped=$dropped
  if [ "$format" = raw ]; then
    Measure ffmpeg ffmpeg -hide_banner -loglevel error -re "${input[@]}" -f null -
  else
    Measure ffmpeg ffmpeg -hide_banner -loglevel error -re "${input[@]}" -c copy -f null -
  fi
  f_source=$cpu
  f_net=$(Net "$f_cpu" "$f_source")
  echo "viewer $name program=ffplay cpu_pct=$f_cpu source_cpu_pct=$f_source net_cpu_pct=$f_net dropped=$f_dropped"

  # GStreamer.
  if [ "$format" = raw ]; then
    source="videotestsrc is-live=true ! video/x-raw,format=YUY2,width=$w,height=$h,framerate=$rate/1"
    decode=""
  else
    source="filesrc location=$mjpeg ! matroskademux"
    decode="! jpegdec"
  fi
  # -m prints the bus's messages, among them the QoS messages that count dropped frames.
  Measure gst gst-launch-1.0 -m $source $decode ! videoscale \
    ! "video/x-raw,width=$ow,height=$oh,pixel-aspect-ratio=1/1" ! videoconvert ! ximagesink
  g_cpu=$cpu g_dropped=$dropped
  Measure gst gst-launch-1.0 -q $source ! fakesink sync=true
  g_source=$cpu
  g_net=$(Net "$g_cpu" "$g_source")
  echo "viewer $name program=gst cpu_pct=$g_cpu source_cpu_pct=$g_source net_cpu_pct=$g_net dropped=$g_dropped"

  read -r leanest leanest_net < <(awk -v f="$f_net" -v g="$g_net" 'BEGIN { if (f <= g) print "ffplay", f; else print "gst", g }')
  ratio=$(awk -v z="$z_net" -v p="$leanest_net" 'BEGIN { if (p > 0) printf "%.2f", z / p; else print "na" }')
  echo "ratio $name zelvane_net=$z_net leanest=$leanest leanest_net=$leanest_net ratio=$ratio"
done
echo "plain viewers: load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
