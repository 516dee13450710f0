#!/usr/bin/env bash
# scripts/check-layers.sh
#
# Fails when an #include under src/ runs up the layers. The layers are the numbered list under
# "## Layers" in docs/architecture.md, top first; each line names its folders as `src/...`, and
# the folders of one line stand side by side. A file may include its own layer and those below.
# Also fails when a file built into keyquilt_core (the folders CMakeLists.txt globs into it)
# includes one that is not, and when a file under src/ lies in no layer. scripts/test.sh runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

# "rank path" per folder or file of the list, 1 at the top.
layers=$(awk '
  /^## / { inside = ($0 == "## Layers") }
  inside && /^[0-9]+\. / {
    rank++
    line = $0
    while (match(line, /`src\/[^`]*`/)) {
      path = substr(line, RSTART + 1, RLENGTH - 2)
      sub(/\/$/, "", path)
      print rank, path
      line = substr(line, RSTART + RLENGTH)
    }
  }' docs/architecture.md)
if [ -z "$layers" ]; then
  echo "check-layers.sh: no layers found under \"## Layers\" in docs/architecture.md" >&2
  exit 1
fi

# The folders of keyquilt_core as regular expressions, from its glob in CMakeLists.txt.
core=$(sed -n '/KEYQUILT_CORE_SOURCES CONFIGURE_DEPENDS/,/)/p' CMakeLists.txt |
  grep -oE 'src/[^ )]*\*\.cpp' | sed -E 's#/\*\.cpp$#/#; s#\*#[^/]+#g; s#^#^#' | paste -sd '|')

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files -- 'src/*.cpp' 'src/*.h')
else
  files=$(find src \( -name '*.cpp' -o -name '*.h' \) | sort)
fi

# Each file's includes of our own files, as "file include".
includes=$(grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' $files |
  sed -nE 's@^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*@\1 \2@p' || true)

CORE=$core LAYERS=$layers FILES=$files awk '
  BEGIN {
    core = ENVIRON["CORE"]
    n = split(ENVIRON["LAYERS"], l, "\n")
    for (i = 1; i <= n; i++) { split(l[i], p, " "); rankOf[p[2]] = p[1] }
    m = split(ENVIRON["FILES"], f, "\n")
    for (i = 1; i <= m; i++) ours[f[i]] = 1
  }
  # The rank of the longest listed path that holds this file; 0 when none does.
  function rank(path,   prefix) {
    prefix = path
    while (prefix != "") {
      if (prefix in rankOf) return rankOf[prefix]
      if (!sub(/\/[^\/]*$/, "", prefix)) break
    }
    return 0
  }
  function isCore(path) { return path ~ core }
  {
    file = $1; target = "src/" $2
    if (!(target in ours)) next # a generated file, or one of a library
    if (!(file in placed)) {
      placed[file] = 1
      if (!rank(file)) { print file ": lies in no layer of docs/architecture.md"; bad++ }
    }
    if (rank(file) && rank(target) && rank(target) < rank(file)) {
      print file ": includes " $2 ", a layer above it"; bad++
    }
    if (isCore(file) && !isCore(target)) {
      print file ": is built into keyquilt_core but includes " $2 ", which is not"; bad++
    }
  }
  END {
    for (i = 1; i <= m; i++)
      if (f[i] != "" && !(f[i] in placed) && !rank(f[i])) { print f[i] ": lies in no layer of docs/architecture.md"; bad++ }
    if (bad) { print "check-layers.sh: " bad " includes or files break the layers of docs/architecture.md"; exit 1 }
  }' <<<"$includes" >&2
echo "check-layers.sh: every include of src/ runs down the layers"
