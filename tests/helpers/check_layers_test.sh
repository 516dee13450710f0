#!/usr/bin/env bash
# Runs scripts/check-layers.sh on small source trees, each with the checkout's layer list and
# core folders and one file that includes another, and checks what it says.
# Usage: check_layers_test.sh CHECKOUT
set -euo pipefail
checkout=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files every tree holds: one per folder the cases include.
present=(src/main.cpp src/app/A.h src/views/canvas/V.h src/model/M.h src/model/document/D.h
  src/export/E.h src/store/S.h src/platform/P.h src/recorder/core/R.h src/recorder/qt/Q.h
  src/keycodes/K.h)

# Each case: the including file, its include line, and what the script says ("" when it passes).
cases=(
  'src/model/M.cpp|#include "app/A.h"|src/model/M.cpp: includes "app/A.h" (src/app/A.h), a layer above it'
  'src/model/M.cpp|#include <app/A.h>|src/model/M.cpp: includes <app/A.h> (src/app/A.h), a layer above it'
  'src/model/M.cpp|#include "../app/A.h"|src/model/M.cpp: includes "../app/A.h" (src/app/A.h), a layer above it'
  'src/model/document/D.cpp|#  include   "../../views/canvas/V.h"|includes "../../views/canvas/V.h" (src/views/canvas/V.h), a layer above it'
  'src/model/document/D.cpp|#include "../M.h"|'
  'src/model/document/D.cpp|#include "./D.h"|'
  'src/app/A.cpp|#include "A.h"|'
  'src/app/A.cpp|#include <QString>|'
  'src/keycodes/K.cpp|#include "M.h"|'
  'src/keycodes/K.cpp|#include "../../outside.h"|'
  'src/recorder/core/R.cpp|#include "export/E.h"|src/recorder/core/R.cpp: includes "export/E.h" (src/export/E.h), but src/recorder/ never includes src/export/'
  'src/export/E.cpp|#include "../recorder/core/R.h"|but src/export/ never includes src/recorder/'
  'src/store/S.cpp|#include <export/E.h>|but src/store/ never includes src/export/'
  'src/export/E.cpp|#include "store/S.h"|but src/export/ never includes src/store/'
  'src/recorder/qt/Q.cpp|#include "platform/P.h"|'
  'src/platform/P.cpp|#include <recorder/qt/Q.h>|but src/platform/ never includes src/recorder/'
  'src/store/S.cpp|#include "../platform/P.h"|src/store/S.cpp: is built into keyquilt_core but includes "../platform/P.h" (src/platform/P.h), which is not'
  'src/views/canvas/core/C.cpp|#include "../V.h"|is built into keyquilt_core but includes "../V.h" (src/views/canvas/V.h), which is not'
  'src/elsewhere/X.cpp|#include "model/M.h"|src/elsewhere/X.cpp: lies in no layer'
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/docs" "$tree/scripts"
  cp "$checkout/docs/architecture.md" "$tree/docs/"
  cp "$checkout/CMakeLists.txt" "$tree/"
  for f in "${present[@]}" "$file"; do
    mkdir -p "$tree/$(dirname "$f")"
    : >"$tree/$f"
  done
  echo "$line" >"$tree/$file"
  status=0
  said=$(bash "$checkout/scripts/check-layers.sh" "$tree" 2>&1) || status=$?
  if [ -z "$expected" ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAIL: $file: $line: should pass, but the script said: $said"
      failures=$((failures + 1))
    fi
  elif [ "$status" -eq 0 ] || ! grep -qF -- "$expected" <<<"$said"; then
    echo "FAIL: $file: $line: should say \"$expected\" and fail, but the script said (status $status): $said"
    failures=$((failures + 1))
  fi
done
if [ "$failures" -ne 0 ]; then
  echo "check_layers_test: $failures of ${#cases[@]} cases failed"
  exit 1
fi
