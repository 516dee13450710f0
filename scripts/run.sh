#!/usr/bin/env bash
# Installs what is needed, builds Keyquilt (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target keyquilt
exec ./build/release/keyquilt "$@"
