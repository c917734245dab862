#!/usr/bin/env bash
# Runs the keychain credential store's tests against a real Secret Service: a
# private session bus (dbus-run-session) with gnome-keyring-daemon unlocked
# (in a throwaway home), so that the test that needs a keychain
# runs instead of skipping. Fails when it skips. Usage: scripts/test-keychain.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${PANTRIX_BUILD_DIR:-$root/build}"
binary="$build/tests/host/tests_host"
[ -x "$binary" ] || { echo "build $binary first (scripts/test.sh)" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
log="$home/test.log"
mkdir -m 700 "$home/run"
env -u DISPLAY HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen PANTRIX_TEST_SECRET_SERVICE=1 \
    dbus-run-session -- bash -c '
      # A password of its own: with an empty one the daemon asks on screen
      # before it creates the login keyring.
      eval "$(printf "throwaway" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"
      export GNOME_KEYRING_CONTROL
      "$0" --gtest_filter="KeychainCredentialStore.*"
    ' "$binary" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"
if grep -q '^\[  SKIPPED \]' "$log"; then
  echo "FAILED: the keychain test was skipped; no Secret Service was reached" >&2
  exit 1
fi
