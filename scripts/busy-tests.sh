#!/usr/bin/env bash
# scripts/busy-tests.sh [-n RUNS] [-c CORE,CORE] [-b BUILD_DIR] [TEST]
#
# Runs the widget tests (or the one test TEST names, e.g. ui_keyboard_parity_test) RUNS times
# (default 2) the way a shared CI machine meets them: the tests pinned to two cores (default 0,1)
# that three busy loops per core keep loaded all the while. Two tests run at once, as CTest does
# on a machine of two cores. The tests must be built already (default build/asan, where
# scripts/test.sh runs them, with its sanitizer options). Says how each run went and fails when any
# run failed; the busy loops end with the script.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=2
cores=0,1
build=build/asan
while getopts "n:c:b:h" option; do
  case $option in
    n) runs=$OPTARG ;;
    c) cores=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
test=${1:-}

source scripts/sanitizer-options.sh
for tool in taskset ctest yes; do
  command -v "$tool" >/dev/null || { echo "busy-tests.sh: $tool is needed" >&2; exit 1; }
done
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "busy-tests.sh: no tests built in $build" >&2
  exit 1
fi
IFS=, read -r -a pinned <<<"$cores"
if [ "${#pinned[@]}" -ne 2 ]; then
  echo "busy-tests.sh: -c takes two cores, as 2,3" >&2
  exit 2
fi

busy=()
stop_busy() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait "${busy[@]}" 2>/dev/null || true
}
trap stop_busy EXIT
for core in "${pinned[@]}"; do
  for _ in 1 2 3; do
    taskset -c "$core" yes >/dev/null &
    busy+=($!)
  done
done

if [ -n "$test" ]; then
  select=(-R "^${test}\$")
else
  select=(-L '^ui$')
fi
failed=0
for ((run = 1; run <= runs; run++)); do
  start=$(date +%s)
  if taskset -c "$cores" ctest --test-dir "$build" "${select[@]}" --output-on-failure -j 2; then
    echo "busy-tests.sh: run $run of $runs passed ($(($(date +%s) - start)) s)"
  else
    echo "busy-tests.sh: run $run of $runs FAILED ($(($(date +%s) - start)) s)"
    failed=$((failed + 1))
  fi
done
echo "busy-tests.sh: $((runs - failed)) of $runs runs passed, on cores $cores beside six busy loops"
[ "$failed" -eq 0 ]
