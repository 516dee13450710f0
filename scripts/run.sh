#!/usr/bin/env bash
# Installs what is needed, builds Keyquilt (build/release, the application alone) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh app
bash scripts/release-build.sh keyquilt
exec ./build/release/keyquilt "$@"
