#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang++, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz, and runs each for the given number of seconds (default 60), one after the other.
# New inputs collect in build-fuzz/corpus/<target> (seeded from fuzz/corpus/); a crash leaves its
# input in build-fuzz/artifacts/ and makes this script exit non-zero.
#   scripts/fuzz.sh [seconds] [target...]     targets: caps frame (default: both)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(caps frame)
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DZELVANE_FUZZ=ON -DZELVANE_SANITIZE=address,undefined -DZELVANE_BUILD_TESTS=OFF -DZELVANE_BUILD_BENCH=OFF \
  >/dev/null || exit 1
cmake --build "$build" -j "$(nproc)" --target $(printf 'zelvane_fuzz_%s ' "${targets[@]}") || exit 1

failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/artifacts"
  extra=()
  [ -f "$root/fuzz/$target.dict" ] && extra+=("-dict=$root/fuzz/$target.dict")
  echo "== fuzzing $target for $seconds s"
  if ! LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp" ASAN_OPTIONS="fast_unwind_on_malloc=0:malloc_context_size=64" \
      "$build/fuzz/zelvane_fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "${extra[@]}" \
      "$corpus" "$root/fuzz/corpus/$target" 2>"$build/$target.log"; then
    tail -n 40 "$build/$target.log"
    echo "fuzz: $target found a failure; its input is in $build/artifacts/" >&2
    failed=1
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov: ' "$build/$target.log" | tail -n 3
  fi
done
exit $failed
