#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: first the whole
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, and the camera and hand-off tests under
# ThreadSanitizer, then each fuzz target briefly (clang, libFuzzer), then the whole suite on the
# Release build, whose ctest summary closes the run.
# Exits non-zero if anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh" build run test || exit 1

failed=0
configure() { cmake -S "$root" -B "$1" -G Ninja "${@:2}" >/dev/null || exit 1; }

echo "== Formatting (.clang-format)"
if ! (cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror); then
  echo "formatting differs from .clang-format: run clang-format -i on the files named above" >&2
  failed=1
fi

# Every option the stages rely on is set here: a build folder configured before (scripts/run.sh
# turns the tests off in build/) must not keep a stage from building and running its tests, and
# ctest fails when it finds none.
echo "== AddressSanitizer + UndefinedBehaviorSanitizer, with leak detection"
configure "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANE_SANITIZE=address,undefined \
  -DZELVANE_BUILD_TESTS=ON -DZELVANE_BUILD_BENCH=OFF
if cmake --build "$root/build-asan" -j "$jobs"; then
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt" \
    ctest --test-dir "$root/build-asan" --output-on-failure --no-tests=error -j "$jobs" || failed=1
else
  failed=1
fi

echo "== ThreadSanitizer (camera and hand-off)"
configure "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANE_SANITIZE=thread \
  -DZELVANE_BUILD_TESTS=ON -DZELVANE_BUILD_BENCH=OFF
if cmake --build "$root/build-tsan" -j "$jobs" --target zelvane_camera_tests zelvane_platform_tests; then
  TSAN_OPTIONS="suppressions=$root/tests/camera/tsan.supp halt_on_error=1" \
    ctest --test-dir "$root/build-tsan" --output-on-failure --no-tests=error -L 'camera|platform' || failed=1
else
  failed=1
fi

echo "== Fuzzing (caps and frames, 20 s each)"
"$root/scripts/fuzz.sh" 20 || failed=1

echo "== Release"
configure "$root/build" -DCMAKE_BUILD_TYPE=Release -DZELVANE_SANITIZE= -DZELVANE_BUILD_TESTS=ON -DZELVANE_BUILD_BENCH=ON
if cmake --build "$root/build" -j "$jobs"; then
  ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs" || failed=1
else
  failed=1
fi
exit $failed
