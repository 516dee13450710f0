#!/bin/sh
# Runs a command (a widget test) on a real X server of its own, as a person's desktop has one: Xvfb
# on a free display, 2560 by 1600, with openbox managing its windows (it frames them and places
# them when it likes, as window managers do), and Qt's xcb platform.
set -eu
runtime=$(mktemp -d "${TMPDIR:-/tmp}/keyquilt-x.XXXXXX")
server=
manager=
finish() {
  [ -z "$manager" ] || kill "$manager" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$runtime"
}
trap finish EXIT INT TERM
command -v Xvfb >/dev/null || { echo "no Xvfb (xvfb)" >&2; exit 1; }
command -v openbox >/dev/null || { echo "no openbox" >&2; exit 1; }
# Xvfb writes the display it took to the pipe once it listens.
mkfifo "$runtime/display"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
server=$!
read -r number <"$runtime/display"
export DISPLAY=":$number"
# openbox runs its start-up command once it manages the screen.
DISPLAY=":$number" openbox --config-file /dev/null --startup "touch $runtime/managed" >"$runtime/openbox.log" 2>&1 &
manager=$!
tries=0
until [ -e "$runtime/managed" ]; do
  tries=$((tries + 1))
  [ $tries -lt 200 ] || { echo "openbox did not start" >&2; cat "$runtime/openbox.log" >&2; exit 1; }
  sleep 0.05
done
export QT_QPA_PLATFORM=xcb
# Under the sanitizers, whole stacks, so lsan.supp's libdbus line can name the function it holds.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
fi
status=0
"$@" || status=$?
exit $status
