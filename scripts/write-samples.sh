#!/usr/bin/env bash
# Writes the sample layouts' configuration files into resources/samples, offscreen, exactly as the
# test sample_writer_output expects them; --pictures draws their pictures too, with the editor's
# keyboard view. Usage: bash scripts/write-samples.sh [--pictures] [BUILD_DIR]  (default build/release,
# built as scripts/run.sh builds it)
set -euo pipefail
cd "$(dirname "$0")/.."
pictures=()
if [ "${1:-}" = --pictures ]; then
  pictures=(--pictures)
  shift
fi
build="${1:-build/release}"
if [ "$build" = build/release ]; then
  bash scripts/release-build.sh keyquilt_write_samples
else
  cmake --build "$build" --target keyquilt_write_samples
fi
QT_QPA_PLATFORM=offscreen "$build/tools/keyquilt_write_samples" resources/samples "${pictures[@]}"
echo "wrote resources/samples"
