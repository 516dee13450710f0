#!/usr/bin/env bash
# Redraws the README's picture of the editor (docs/editor.png) offscreen, from the same widgets
# the application shows. Usage: bash scripts/editor-picture.sh [BUILD_DIR]  (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target keyquilt_editor_picture
QT_QPA_PLATFORM=offscreen "$build/tools/keyquilt_editor_picture" docs/editor.png
echo "wrote docs/editor.png"
