#!/usr/bin/env bash
# Redraws the README's picture of the editor (docs/editor.png) offscreen, from the same widgets
# the application shows. Usage: bash scripts/editor-picture.sh [BUILD_DIR]  (default build/release,
# built as scripts/run.sh builds it)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
if [ "$build" = build/release ]; then
  bash scripts/release-build.sh keyquilt_editor_picture
else
  cmake --build "$build" --target keyquilt_editor_picture
fi
QT_QPA_PLATFORM=offscreen "$build/tools/keyquilt_editor_picture" docs/editor.png
echo "wrote docs/editor.png"
