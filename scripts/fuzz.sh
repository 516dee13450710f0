#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS [BUILD_DIR]]
#
# Builds the libFuzzer targets of fuzz/ and runs each for SECONDS (default 60), as many at once as
# there are cores. Without BUILD_DIR they are built in build/fuzz (clang, keyquilt_core and the
# targets alone, optimised, with AddressSanitizer and UndefinedBehaviorSanitizer); a BUILD_DIR
# must be configured with KEYQUILT_FUZZ=ON (as the sanitizer pass of scripts/test.sh is).
#
# Seeds are made afresh from tests/data; what a run adds to a corpus stays in
# build/fuzz/corpus/<target> for the next run. An input that crashes a target, breaks one of its
# checks, times out or runs out of memory is kept in build/fuzz/findings/ until the next run
# (reproduce it with BUILD_DIR/fuzz/fuzz_<target> FILE), and the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-}
out=build/fuzz
jobs=${FUZZ_JOBS:-$(nproc)}
targets=(configuration_file zip_reader store_row store_load store_file drag_payload json_reader)

if [ -z "$build" ]; then
  build=$out
  clang=$(command -v clang++-14 || command -v clang++ || true)
  if [ -z "$clang" ]; then
    echo "fuzz.sh: clang++ is needed (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
  launcher=()
  if [ -n "${CCACHE_DIR:-}" ] && command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$clang" \
    -DKEYQUILT_SANITIZE=ON -DKEYQUILT_FUZZ=ON -DKEYQUILT_TESTS=OFF -DKEYQUILT_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target fuzz_all

rm -rf "$out/seeds" "$out/logs" "$out/findings"
mkdir -p "$out/logs" "$out/findings"
"$build/fuzz/fuzz_make_seeds" tests/data "$out/seeds"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run() {
  local target=$1
  mkdir -p "$out/corpus/$target"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -dict=fuzz/keyquilt.dict -print_final_stats=1 -artifact_prefix="$out/findings/$target-" \
    "$out/corpus/$target" "$out/seeds/$target" >"$out/logs/$target.log" 2>&1
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  (if run "$target"; then echo 0; else echo $?; fi >"$out/logs/$target.rc") &
  running=$((running + 1))
done
wait

failed=0
printf '%-20s %12s %8s %9s  %s\n' target runs corpus findings result
for target in "${targets[@]}"; do
  result=ok
  if [ "$(cat "$out/logs/$target.rc")" != 0 ]; then
    result="FAILED: $out/logs/$target.log"
    failed=1
  fi
  runs=$(grep -oP 'stat::number_of_executed_units:\s*\K[0-9]+' "$out/logs/$target.log" | tail -1 || true)
  corpus=$(find "$out/corpus/$target" -type f | wc -l)
  findings=$(find "$out/findings" -name "$target-*" -type f | wc -l)
  printf '%-20s %12s %8s %9s  %s\n' "$target" "${runs:-?}" "$corpus" "$findings" "$result"
done
exit "$failed"
