#!/usr/bin/env bash
# Builds the .deb packages with the README's commands, checks them with lintian,
# appstreamcli and desktop-file-validate, installs them with apt-get, starts
# the installed app from its .desktop entry under a private X server and waits
# for its window, starts the installed list service as its system user, then
# removes (purges) the packages again. Also installs the app under a temporary
# prefix, moves that tree and starts the program from the new place.
# Needs root (apt-get install). Usage: scripts/check-packages.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="${PANTRIX_PACKAGE_BUILD_DIR:-$root/build-package}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
step() { printf '\n== %s\n' "$*"; }

step "Building the packages"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DPANTRIX_BUILD_TESTS=OFF -DPANTRIX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${PANTRIX_JOBS:-$(nproc)}"
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
app_deb=$(ls "$build"/vantrel-pantrix_*.deb)
server_deb=$(ls "$build"/pantrix-server_*.deb)
ls -l "$app_deb" "$server_deb"
dpkg-deb --info "$app_deb" | sed -n '/Package:/,$p'
dpkg-deb --info "$server_deb" | sed -n '/Package:/,$p'

step "lintian (warnings are listed, not fatal)"
lintian --tag-display-limit 0 "$app_deb" "$server_deb" || true

step "AppStream metainfo and desktop entry"
dpkg-deb -x "$app_deb" "$scratch/unpacked"
appstreamcli validate --no-net --explain "$scratch/unpacked/usr/share/metainfo/com.vantrel.pantrix.metainfo.xml"
desktop-file-validate "$scratch/unpacked/usr/share/applications/com.vantrel.pantrix.desktop"
echo "desktop entry valid"

# Starts a program under the private X server with a fresh home and waits for
# the window "Vantrel Pantrix"; closes it with Ctrl+W and checks that it exits with 0.
start_x() {
  exec 9>"$scratch/display"
  Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$scratch/display")"
}
run_and_close() {
  local home
  home=$(mktemp -d -p "$scratch")
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software "$@" >"$home/log" 2>&1 &
  local pid=$!
  local id=""
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^Vantrel Pantrix$' 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  if [ -z "$id" ]; then
    cat "$home/log" >&2
    echo "FAILED: no window appeared" >&2
    return 1
  fi
  echo "window $id: \"$(xdotool getwindowname "$id")\", $(xdotool getwindowgeometry "$id" | tail -n +2 | tr -s ' ' | tr '\n' ' ')"
  # Give the app a moment to draw, then picture it for the record.
  sleep 2
  import -window "$id" "$scratch/window.png" 2>/dev/null || true
  xdotool windowfocus --sync "$id" key ctrl+w
  local status=0
  wait "$pid" || status=$?
  echo "exit status $status"
  [ "$status" -eq 0 ]
}

start_x

step "Relocatable: installed under a temporary prefix, then moved"
cmake --install "$build" --prefix "$scratch/prefix" --component app >/dev/null
mv "$scratch/prefix" "$scratch/moved"
(cd "$scratch/moved" && find . -type f | sort)
run_and_close "$scratch/moved/bin/vantrel_pantrix"

step "Installing with apt-get"
$SUDO apt-get install -y -qq "$app_deb" "$server_deb"
dpkg -L vantrel-pantrix | grep -v '/$' | sort
dpkg -L pantrix-server | grep -v '/$' | sort
getent passwd pantrix
stat -c '%U:%G %a %n' /var/lib/pantrix
systemd-analyze verify /usr/lib/systemd/system/pantrix-server.service 2>&1 | grep -v "^$" || true

step "Starting the installed app from its desktop entry"
# gio reads the entry's Exec line and starts it as a desktop would.
run_and_close gio launch /usr/share/applications/com.vantrel.pantrix.desktop
cp "$scratch/window.png" "${PANTRIX_PACKAGE_SHOT:-/tmp/pantrix-installed-app.png}" 2>/dev/null || true

step "Starting the installed list service as its system user"
port=$((20000 + RANDOM % 20000))
$SUDO runuser -u pantrix -- /usr/bin/pantrix-server --listen "127.0.0.1:$port" --db /var/lib/pantrix/check.db \
      --fast-password-hashing >"$scratch/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q "listening on" "$scratch/server.log" && break; sleep 0.1; done
cat "$scratch/server.log"
grep -q "listening on" "$scratch/server.log"
$SUDO kill "$server_pid" 2>/dev/null || true
wait "$server_pid" 2>/dev/null || true
stat -c '%U:%G %n' /var/lib/pantrix/check.db

step "Removing the packages"
$SUDO apt-get purge -y -qq vantrel-pantrix pantrix-server
for f in /usr/bin/vantrel_pantrix /usr/bin/pantrix-server /usr/share/applications/com.vantrel.pantrix.desktop /var/lib/pantrix; do
  [ ! -e "$f" ] || { echo "FAILED: $f is still there" >&2; exit 1; }
done
if getent passwd pantrix >/dev/null; then echo "FAILED: the user pantrix is still there" >&2; exit 1; fi
echo "removed"
echo
echo "Packages checked: $(basename "$app_deb") $(basename "$server_deb")"
