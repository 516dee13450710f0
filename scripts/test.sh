#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test twice: once in a normal build
# (g++, optimised) and once under AddressSanitizer + UndefinedBehaviorSanitizer (clang), then runs
# each fuzz target for 30 s in the sanitizer build.
#
# Made to take little time on a small machine: no debug information in the normal build (a
# failing test names its line anyway), clang for the sanitizer build (it compiles unoptimised
# code much faster than g++), the lld linker, and the fuzz targets built in the sanitizer build
# rather than in one of their own. With CCACHE_DIR set (a cache that outlives the checkout),
# ccache is used as well.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

common=(-G Ninja)
if command -v ld.lld >/dev/null; then
  common+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
fi
if [ -n "${CCACHE_DIR:-}" ] && command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  common+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build/test "${common[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

clang=$(command -v clang++-14 || command -v clang++)
cmake -S . -B build/asan "${common[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$clang" \
  -DKEYQUILT_SANITIZE=ON -DKEYQUILT_FUZZ=ON -DKEYQUILT_BENCH=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

bash scripts/fuzz.sh 30 build/asan
