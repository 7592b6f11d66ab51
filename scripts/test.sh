#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: first the whole
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, and the camera and hand-off tests under
# ThreadSanitizer, then each fuzz target briefly (clang, libFuzzer), then the whole suite on the
# Release build. Ends with one line per stage and the exit status, which is non-zero if anything
# failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh" build run test || exit 1

failed=0
summary=()
total_passed=0
total_failed=0
configure() { cmake -S "$root" -B "$1" -G Ninja "${@:2}" >/dev/null; }

# Stage NAME passed|failed DETAILS: one line of the closing summary.
Stage() {
  summary+=("$(printf '%-12s %-7s %s' "$1" "$2" "$3")")
  [ "$2" = passed ] || failed=1
}

# CtestStage NAME BUILD_DIR CTEST_ARGS...: runs ctest with the environment StageEnv adds (its output
# also kept in BUILD_DIR/ctest.log) and adds the stage's line, with ctest's own counts.
StageEnv=()
CtestStage() {
  local name=$1 build=$2 status counts
  shift 2
  env "${StageEnv[@]}" ctest --test-dir "$build" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$build/ctest.log"
  status=${PIPESTATUS[0]}
  counts=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$build/ctest.log" | tail -n 1)
  if [[ $counts =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    local nfailed=${BASH_REMATCH[1]} ntotal=${BASH_REMATCH[2]}
    total_passed=$((total_passed + ntotal - nfailed))
    total_failed=$((total_failed + nfailed))
    counts="$((ntotal - nfailed)) passed, $nfailed failed of $ntotal"
  else
    counts="no test count from ctest"
  fi
  if [ "$status" -eq 0 ]; then Stage "$name" passed "$counts"; else Stage "$name" failed "$counts"; fi
}

echo "== Formatting (.clang-format)"
files=$(cd "$root" && git ls-files '*.cpp' '*.h' | wc -l)
if (cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror); then
  Stage formatting passed "$files files"
else
  echo "formatting differs from .clang-format: run clang-format -i on the files named above" >&2
  Stage formatting failed "$files files, some differ: run clang-format -i on the files named above"
fi

# Every option the stages rely on is set here: a build folder configured before (scripts/run.sh
# turns the tests off in build/) must not keep a stage from building and running its tests, and
# ctest fails when it finds none.
#
# Leak detection sees GStreamer's objects only when GLib allocates them with malloc
# (G_SLICE=always-malloc); GStreamer loads only the plugins the program uses
# (tests/gst-plugin-set.sh says why).
echo "== AddressSanitizer + UndefinedBehaviorSanitizer, with leak detection"
if configure "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANE_SANITIZE=address,undefined \
  -DZELVANE_BUILD_TESTS=ON -DZELVANE_BUILD_BENCH=OFF && cmake --build "$root/build-asan" -j "$jobs"; then
  mapfile -t StageEnv < <("$root/tests/gst-plugin-set.sh" "$root/build-asan/gst-plugins")
  StageEnv+=(G_SLICE=always-malloc ASAN_OPTIONS=detect_leaks=1
    LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt")
  CtestStage ASan+UBSan "$root/build-asan" -j "$jobs"
else
  Stage ASan+UBSan failed "did not build"
fi

echo "== ThreadSanitizer (camera and hand-off)"
if configure "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANE_SANITIZE=thread \
  -DZELVANE_BUILD_TESTS=ON -DZELVANE_BUILD_BENCH=OFF \
  && cmake --build "$root/build-tsan" -j "$jobs" --target zelvane_camera_tests zelvane_platform_tests; then
  StageEnv=("TSAN_OPTIONS=suppressions=$root/tests/camera/tsan.supp halt_on_error=1")
  CtestStage TSan "$root/build-tsan" -L 'camera|platform'
else
  Stage TSan failed "did not build"
fi

echo "== Fuzzing (caps and frames, 20 s each)"
if "$root/scripts/fuzz.sh" 20; then
  Stage fuzzing passed "2 targets, 20 s each, no failure"
else
  Stage fuzzing failed "a target failed to build or found a failure (inputs in build-fuzz/artifacts/)"
fi

echo "== Release"
if configure "$root/build" -DCMAKE_BUILD_TYPE=Release -DZELVANE_SANITIZE= -DZELVANE_BUILD_TESTS=ON \
  -DZELVANE_BUILD_BENCH=ON && cmake --build "$root/build" -j "$jobs"; then
  StageEnv=()
  CtestStage Release "$root/build" -j "$jobs"
else
  Stage Release failed "did not build"
fi

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
echo "tests: $total_passed passed, $total_failed failed"
echo "exit status $failed"
exit $failed
