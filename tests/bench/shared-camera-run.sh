#!/usr/bin/env bash
# bench/shared-camera.sh once with a 2 s window: status 0 (the consumer linked, every run ended),
# and one summary line for each of the three modes, each with a net figure. No figure is held to
# a speed.
#
# Usage: shared-camera-run.sh PATH-TO-SHARED-CAMERA.SH PATH-TO-ZELVANE-BENCH
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PATH-TO-SHARED-CAMERA.SH PATH-TO-ZELVANE-BENCH" >&2; exit 2; }
Out=$(ZELVANE_BENCH=$2 "$1" --case="640x480@30 raw out=640x480" --seconds=2 1)
Status=$?
echo "$Out"
[ "$Status" -eq 0 ] || { echo "FAIL: shared-camera.sh ended with status $Status"; exit 1; }
for Mode in not-shared idle consumed; do
    grep -Eq "^shared-camera $Mode summary e2e .* net_cpu_pct=-?[0-9.]+" <<<"$Out" ||
        { echo "FAIL: no summary with a net figure for $Mode"; exit 1; }
done
echo "PASS: shared-camera"
