#!/usr/bin/env bash
# scripts/check-layers.sh [ROOT]
#
# Fails when an #include under src/ runs up the layers. The layers are the numbered list under
# "## Layers" in docs/architecture.md, top first; each line names its folders as `src/...`, and
# the folders of one line stand side by side. A file may include its own layer and those below,
# but never a folder its line keeps apart from its own (the pairs below).
# Also fails when a file built into keyquilt_core (the folders CMakeLists.txt globs into it)
# includes one that is not, and when a file under src/ lies in no layer. scripts/test.sh runs it.
#
# Includes are read as the compiler finds them: "x" first beside the including file, then in the
# include folder src/; <x> in src/ only; "../" and "./" are followed. An include that names no
# file of ours (Qt, the standard library, a generated file) is not checked.
# ROOT (default: the checkout) is where docs/, CMakeLists.txt and src/ are.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Folders of one line that never include each other, either way: each stands for its own part of
# the desktop editor, and what they share lives below them.
apart=(
  "src/recorder src/export"
  "src/recorder src/store"
  "src/store src/export"
  "src/platform src/store"
  "src/platform src/export"
)
# Folders of one line of which the first never includes the second: the recorder's event filter
# asks the platform's KeyRepeats what a press means, never the other way.
one_way=(
  "src/platform src/recorder"
)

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

# "from to" per pair of folders the first of which never includes the second.
forbidden=$(
  for pair in "${apart[@]}"; do
    set -- $pair
    echo "$1 $2"
    echo "$2 $1"
  done
  printf '%s\n' "${one_way[@]}"
)

# The folders of keyquilt_core as regular expressions, from its glob in CMakeLists.txt.
core=$(sed -n '/KEYQUILT_CORE_SOURCES CONFIGURE_DEPENDS/,/)/p' CMakeLists.txt |
  grep -oE 'src/[^ )]*\*\.cpp' | sed -E 's#/\*\.cpp$#/#; s#\*#[^/]+#g; s#^#^#' | paste -sd '|')

if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$(pwd -P)" ]; then
  files=$(git ls-files -- 'src/*.cpp' 'src/*.h')
else
  files=$(find src \( -name '*.cpp' -o -name '*.h' \) | sort)
fi

# Each include of a file, as "file<TAB>delimiter<TAB>name": the delimiter is " or <.
includes=$(grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' $files |
  sed -nE 's@^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">].*@\1	\2	\3@p' || true)

CORE=$core LAYERS=$layers FILES=$files FORBIDDEN=$forbidden awk -F '\t' '
  BEGIN {
    core = ENVIRON["CORE"]
    n = split(ENVIRON["LAYERS"], l, "\n")
    for (i = 1; i <= n; i++) { split(l[i], p, " "); rankOf[p[2]] = p[1] }
    m = split(ENVIRON["FILES"], f, "\n")
    for (i = 1; i <= m; i++) ours[f[i]] = 1
    k = split(ENVIRON["FORBIDDEN"], fb, "\n")
    for (i = 1; i <= k; i++) if (fb[i] != "") { split(fb[i], p, " "); never[p[1], p[2]] = 1; apartFolder[p[1]] = 1; apartFolder[p[2]] = 1 }
  }
  # The path with "." and ".." taken out; "" when it climbs out of the checkout.
  function normal(path,   parts, count, i, depth, out) {
    count = split(path, parts, "/")
    depth = 0
    for (i = 1; i <= count; i++) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == "..") { if (depth == 0) return ""; depth--; continue }
      stack[++depth] = parts[i]
    }
    out = ""
    for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
    return out
  }
  function folderOf(path) { return sub(/\/[^\/]*$/, "", path) ? path : "." }
  # The file of ours an include finds, as the compiler looks for it; "" when none.
  function resolve(file, delimiter, name,   candidate) {
    if (delimiter == "\"") {
      candidate = normal(folderOf(file) "/" name)
      if (candidate in ours) return candidate
    }
    candidate = normal("src/" name)
    return (candidate in ours) ? candidate : ""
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
  # The longest folder of the pairs that holds this file; "" when none does.
  function pairFolder(path,   prefix) {
    prefix = path
    while (sub(/\/[^\/]*$/, "", prefix)) if (prefix in apartFolder) return prefix
    return ""
  }
  function isCore(path) { return path ~ core }
  {
    file = $1; spelled = ($2 == "<") ? "<" $3 ">" : "\"" $3 "\""
    target = resolve(file, $2, $3)
    if (target == "") next # a generated file, or one of a library
    if (!(file in placed)) {
      placed[file] = 1
      if (!rank(file)) { print file ": lies in no layer of docs/architecture.md"; bad++ }
    }
    if (rank(file) && rank(target) && rank(target) < rank(file)) {
      print file ": includes " spelled " (" target "), a layer above it"; bad++
    }
    from = pairFolder(file); to = pairFolder(target)
    if (from != "" && to != "" && ((from, to) in never)) {
      print file ": includes " spelled " (" target "), but " from "/ never includes " to "/"; bad++
    }
    if (isCore(file) && !isCore(target)) {
      print file ": is built into keyquilt_core but includes " spelled " (" target "), which is not"; bad++
    }
  }
  END {
    for (i = 1; i <= m; i++)
      if (f[i] != "" && !(f[i] in placed) && !rank(f[i])) { print f[i] ": lies in no layer of docs/architecture.md"; bad++ }
    if (bad) { print "check-layers.sh: " bad " includes or files break the layers of docs/architecture.md"; exit 1 }
  }' <<<"$includes" >&2
echo "check-layers.sh: every include of src/ runs down the layers"
