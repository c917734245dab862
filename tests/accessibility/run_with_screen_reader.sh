#!/usr/bin/env bash
# Runs a test program as a screen reader sees the app: a private X server, a
# private session bus with the accessibility bus (AT-SPI) on it, and the
# toolkit's accessibility switched on from the start.
# Usage: run_with_screen_reader.sh PROGRAM [ARGS...]
set -euo pipefail
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "needs at-spi2-core ($launcher)" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" dbus-run-session -- bash -c '
  "$0" --launch-immediately >/dev/null 2>&1 &
  bus=$!
  trap "kill $bus 2>/dev/null || true" EXIT
  status=0
  "$@" || status=$?
  exit $status
' "$launcher" "$@"
