#!/usr/bin/env bash
# Builds the given targets (default: keyquilt) in build/release: the application and the programs
# beside it, optimised as the benchmarks measure it, without the tests and the benchmarks, so that
# neither GoogleTest nor Google Benchmark is needed. scripts/run.sh, write-samples.sh and
# editor-picture.sh build here. Usage: bash scripts/release-build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/release/build.ninja ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DKEYQUILT_TESTS=OFF -DKEYQUILT_BENCH=OFF
fi
cmake --build build/release --target "${@:-keyquilt}"
