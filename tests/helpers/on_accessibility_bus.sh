#!/bin/sh
# Runs a command (a widget test) as on a desktop where a screen reader runs: on a session bus of its
# own, with the accessibility bus launcher started on it and Qt's accessibility on. The test itself
# registers the screen reader's listener (tests/ui/support/AccessibilityBus.h).
set -eu
runtime=$(mktemp -d "${TMPDIR:-/tmp}/keyquilt-a11y.XXXXXX")
trap 'rm -rf "$runtime"' EXIT INT TERM
# The buses' sockets go here, away from every other run's.
export XDG_RUNTIME_DIR="$runtime"
export KEYQUILT_TEST_ACCESSIBILITY_BUS=1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
launcher=${AT_SPI_BUS_LAUNCHER:-/usr/libexec/at-spi-bus-launcher}
[ -x "$launcher" ] || { echo "no accessibility bus launcher at $launcher (at-spi2-core)" >&2; exit 1; }
exec dbus-run-session -- sh -c '
  launcher=$1
  shift
  "$launcher" --launch-immediately &
  launched=$!
  # The test asks the session bus for the accessibility bus: wait until the launcher owns its name.
  tries=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "the accessibility bus did not start" >&2; kill $launched; exit 1; }
    sleep 0.1
  done
  status=0
  "$@" || status=$?
  kill $launched 2>/dev/null || true
  wait $launched 2>/dev/null || true
  exit $status' sh "$launcher" "$@"
