#!/usr/bin/env bash
# Installs what is missing, builds Zelvane (Release) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build run
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_BUILD_TESTS=OFF -DZELVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build" --target zelvane
exec "$root/build/app/zelvane"
