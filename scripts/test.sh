#!/usr/bin/env bash
# Installs what is needed, checks that no include runs up the layers and that the sources are
# formatted, builds everything and runs every test twice: once in a normal build (g++, optimised)
# and once under AddressSanitizer + UndefinedBehaviorSanitizer + LeakSanitizer (clang), then runs
# each fuzz target for 30 s in the sanitizer build.
#
# Made to take little time on a small machine: no debug information in the normal build (a
# failing test names its line anyway) and only line tables in the sanitizer build (its stack traces
# keep file and line), clang for the sanitizer build (it compiles unoptimised code much faster
# than g++), the lld linker, the two libraries shared in the sanitizer build (linked into each of
# its test programs they took gigabytes of disk), one compile unit per source folder, precompiled headers for the test
# files, and the fuzz targets built in the sanitizer build rather than in one of their own. ccache
# is used whenever it is installed, with its cache in its usual place outside the checkout, so a
# second run over the same sources compiles nothing; the script prints its hit rate for each build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Runs one step and says what it took: wall time, and the CPU time of its processes.
times_file=$(mktemp)
cpu_total=0
update_cpu_total() {
  times >"$times_file"
  cpu_total=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.0f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' \
    "$times_file")
}
step() {
  local name=$1 start=$SECONDS before
  shift
  update_cpu_total
  before=$cpu_total
  "$@"
  update_cpu_total
  echo "test.sh: $name took $((SECONDS - start)) s, CPU $((cpu_total - before)) s"
}
# The whole run, also when a step fails.
finish() {
  local status=$?
  update_cpu_total
  echo "test.sh: in all $SECONDS s, CPU $cpu_total s$([ "$status" -eq 0 ] || echo ", failed")"
  rm -f "$times_file"
}
trap finish EXIT

# A warning fails the run (users' builds by scripts/run.sh only print it).
common=(-G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
if command -v ld.lld >/dev/null; then
  common+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
fi
use_ccache=
if command -v ccache >/dev/null; then
  use_ccache=1
  # Paths inside the checkout are hashed relative to it.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  common+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Builds a build folder and says how many of its compilations ccache answered.
build() {
  local dir=$1
  shift
  if [ -n "$use_ccache" ]; then
    rm -f "$dir/ccache-stats.log"
    CCACHE_STATSLOG=$PWD/$dir/ccache-stats.log cmake --build "$dir" "$@"
    ccache_hit_rate "$dir/ccache-stats.log"
  else
    cmake --build "$dir" "$@"
  fi
}
ccache_hit_rate() {
  [ -f "$1" ] || { echo "test.sh: ccache: nothing compiled"; return; }
  awk '/^#/ { calls++ }
       /^(direct|preprocessed)_cache_hit$/ { hits++ }
       /^cache_miss$/ { misses++ }
       END { printf "test.sh: ccache: %d hits, %d misses, %d not cached (hit rate %.0f %%)\n",
               hits, misses, calls - hits - misses, calls ? 100 * hits / calls : 0 }' "$1"
}

step "layers" bash scripts/check-layers.sh
step "formatting" bash scripts/format.sh --check

# The widget tests run in the sanitizer build; this one builds only those that check what the
# sanitizers change (tests/CMakeLists.txt names them).
cmake -S . -B build/test "${common[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DKEYQUILT_ALL_WIDGET_TESTS=OFF
step "normal build" build build/test -j "$jobs"
step "normal tests" ctest --test-dir build/test --output-on-failure -j "$jobs"

clang=$(command -v clang++-14 || command -v clang++)
# A sanitizer build left by another compiler starts afresh.
if [ -f build/asan/CMakeCache.txt ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$clang" build/asan/CMakeCache.txt; then
  rm -rf build/asan
fi
# Line tables name files relative to the checkout, so ccache also answers for a fresh clone elsewhere.
cmake -S . -B build/asan "${common[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -fdebug-prefix-map=$PWD=." \
  -DCMAKE_CXX_COMPILER="$clang" \
  -DKEYQUILT_SANITIZE=ON -DKEYQUILT_FUZZ=ON -DKEYQUILT_BENCH=OFF -DKEYQUILT_SHARED_LIBS=ON
step "sanitizer build" build build/asan -j "$jobs"
(
  source scripts/sanitizer-options.sh
  step "sanitizer tests" ctest --test-dir build/asan --output-on-failure -j "$jobs"
)

step "fuzzing" bash scripts/fuzz.sh 30 build/asan
