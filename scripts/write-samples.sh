#!/usr/bin/env bash
# Writes the sample layouts' configuration files into resources/samples, offscreen, exactly as the
# test sample_writer_output expects them; --pictures draws their pictures too, with the editor's
# keyboard view. Usage: bash scripts/write-samples.sh [--pictures] [BUILD_DIR]  (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
pictures=()
if [ "${1:-}" = --pictures ]; then
  pictures=(--pictures)
  shift
fi
build="${1:-build/dev}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target keyquilt_write_samples
QT_QPA_PLATFORM=offscreen "$build/tools/keyquilt_write_samples" resources/samples "${pictures[@]}"
echo "wrote resources/samples"
