#!/usr/bin/env bash
# Started without a display, the program says so in one line and exits with a non-zero status
# instead of hanging or crashing.
#
# Usage: no-display.sh PATH-TO-ZELVANE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PATH-TO-ZELVANE" >&2; exit 2; }
Program=$1
Output=$(mktemp)
trap 'rm -f "$Output"' EXIT

Status=0
timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$Program" >"$Output" 2>&1 </dev/null || Status=$?
Lines=$(grep -c . "$Output" || true)
echo "no-display: status $Status, output:"
cat "$Output"

[ "$Status" -ne 124 ] || { echo "FAIL: still running after 10 s" >&2; exit 1; }
[ "$Status" -ne 0 ] || { echo "FAIL: exit status 0 without a display" >&2; exit 1; }
[ "$Status" -lt 128 ] || { echo "FAIL: ended by signal $(( Status - 128 ))" >&2; exit 1; }
[ "$Lines" -eq 1 ] || { echo "FAIL: $Lines lines of output, not one" >&2; exit 1; }
grep -qi display "$Output" || { echo "FAIL: the line does not mention the display" >&2; exit 1; }
echo "PASS: no-display"
