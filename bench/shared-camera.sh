#!/usr/bin/env bash
# What sharing the picture as a PipeWire camera costs: `zelvane-bench e2e` for one case, in turn
# not shared, shared with nobody consuming, and shared with one consumer, RUNS times each, in a
# PipeWire session of the script's own (D-Bus, PipeWire and WirePlumber in a private runtime
# folder, under a private Xvfb with openbox, as the end-to-end tests run them).
#
# The consumer is `gst-launch-1.0 pipewiresrc target-object=Zelvane ! video/x-raw,format=FORMAT !
# identity ! fakesink`, started as soon as the node "Zelvane" appears (the benchmark's camera-alone part
# comes first, so it is linked before the form's measured window); its own time is not counted.
# A run whose consumer never linked, got no frame, or ended before the benchmark did, fails the
# script.
#
# Prints the benchmark's summary line of each run, prefixed with the mode:
#   shared-camera <not-shared|idle|consumed> summary e2e ... net_cpu_pct=<x>
# Usage: bench/shared-camera.sh [--case="1280x720@60 raw out=1280x720"] [--format=I420]
#                               [--seconds=S] [RUNS]
#   RUNS 3 unless given; --seconds is the benchmark's measured window (its default unless given). Needs the test packages (scripts/install-deps.sh test) and a Release
#   build in build/ with the benchmark (ZELVANE_BENCH names another zelvane-bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${ZELVANE_BENCH:-$root/build/bench/zelvane-bench}
case_name="1280x720@60 raw out=1280x720"
format=I420
runs=3
seconds=()
for arg in "$@"; do
  case $arg in
    --case=*) case_name=${arg#--case=} ;;
    --format=*) format=${arg#--format=} ;;
    --seconds=*) seconds=("$arg") ;;
    *[!0-9]* | "") echo "shared-camera: unknown argument $arg" >&2; exit 2 ;;
    *) runs=$arg ;;
  esac
done
[ -x "$bench" ] || { echo "shared-camera: no benchmark at $bench (a Release build with ZELVANE_BUILD_BENCH=ON)" >&2; exit 2; }

export ZELVANE_E2E_SHOTS=${ZELVANE_E2E_SHOTS:-$(mktemp -d)}
source "$root/tests/e2e/x11-session.sh"
source "$root/tests/e2e/session-services.sh"

ConsumerLinked() {
  local Links
  Links=$(pw-link -l)
  grep -q 'gst-launch-1.0:in' <<<"$Links"
}
NodeUp() {
  local Nodes
  Nodes=$(pw-cli ls Node)
  grep -q 'node.name = "Zelvane"' <<<"$Nodes"
}

# Measure MODE: one benchmark run; prints its summary line prefixed with the mode.
Measure() {
  local Mode=$1 Args=() Consumer="" Linked=no Log="$E2eWork/bench.log"
  [ "$Mode" = not-shared ] || Args=(--virtual-camera)
  "$bench" e2e --case="$case_name" "${seconds[@]}" "${Args[@]}" >"$Log" 2>&1 &
  local BenchPid=$!
  if [ "$Mode" = consumed ]; then
    WaitFor 30 NodeUp || Fail "no node Zelvane within 30 s: $(cat "$Log")"
    # identity names each frame in the log (-v), which tells that frames came.
    gst-launch-1.0 -v pipewiresrc target-object=Zelvane ! video/x-raw,format="$format" \
      ! identity silent=false ! fakesink >"$E2eWork/consumer.log" 2>&1 &
    Consumer=$!
    StopWhenDone "$Consumer"
    WaitFor 20 ConsumerLinked && Linked=yes
  fi
  wait "$BenchPid" || Fail "the benchmark failed: $(cat "$Log")"
  if [ -n "$Consumer" ]; then
    kill -0 "$Consumer" 2>/dev/null || Fail "the consumer ended before the benchmark: $(cat "$E2eWork/consumer.log")"
    kill "$Consumer" 2>/dev/null || true
    wait "$Consumer" 2>/dev/null || true
    [ "$Linked" = yes ] || Fail "the consumer never linked: $(cat "$E2eWork/consumer.log")"
    grep -q 'chain' "$E2eWork/consumer.log" || Fail "the consumer got no frame: $(cat "$E2eWork/consumer.log")"
  fi
  grep '^summary e2e' "$Log" | sed "s/^/shared-camera $Mode /"
}

StartX 1920x1080
StartPipeWire
echo "shared-camera: case \"$case_name\", consumer format $format, $runs runs, load $(cut -d' ' -f1-3 /proc/loadavg)"
for (( Run = 1; Run <= runs; Run++ )); do
  for Mode in not-shared idle consumed; do
    Measure "$Mode"
  done
done
echo "shared-camera: load after $(cut -d' ' -f1-3 /proc/loadavg)"
