#!/usr/bin/env bash
# scripts/format.sh [--check]
#
# Formats every tracked C++ source (.cpp, .h) in place by .clang-format. With --check it changes
# nothing and fails, naming each line, when a file differs from that style (scripts/test.sh runs
# it so). The style is clang-format 14's: another version breaks some lines differently.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "format.sh: clang-format-14 is needed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z -- '*.cpp' '*.h'; }
else
  list() { find src tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
if [ "${1:-}" = --check ]; then
  report=$(mktemp)
  trap 'rm -f "$report"' EXIT
  if ! list | xargs -0 -n 50 -P "$(nproc)" "$format" --dry-run -Werror --style=file 2>"$report"; then
    head -n 30 "$report" >&2
    files=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' "$report" | cut -d: -f1 | sort -u)
    echo "format.sh: $(grep -c ': error' "$report") lines in $(wc -l <<<"$files") files differ from .clang-format;" \
      "bash scripts/format.sh formats them" >&2
    exit 1
  fi
else
  list | xargs -0 -n 50 -P "$(nproc)" "$format" -i --style=file
fi
