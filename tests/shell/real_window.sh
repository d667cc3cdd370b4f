#!/usr/bin/env bash
# The demonstration in a real X window under openbox: its title, that its
# height is fixed while its width can grow, and that Esc ends it.
set -euo pipefail
demo=$1
rundir=$2
fail() { echo "FAIL: $*"; exit 1; }

for n in $(seq 91 140); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pids=()
# The program writes its tables into its current folder: a copy of the run folder.
work=$(mktemp -d)
cp -r "$rundir/." "$work/"
rm -f "$work"/KTOOL* "$work"/KvLang.dbf
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

export QT_QPA_PLATFORM=xcb
# Its runtime folder too: another running copy elsewhere must not end this one.
export XDG_RUNTIME_DIR=$work
cd "$work"
"$demo" &
app=$!
pids+=($app)

wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^KORVANE Library Demo$" | head -n 1) ||
  fail "no window titled KORVANE Library Demo"
sleep 0.5
size() { xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}'; }
[ "$(size)" = "772x562" ] || fail "client area $(size), expected 772x562"

# Wider yes, taller no; never wider than the desktop (1280 less the 8-pixel frame).
xdotool windowsize "$wid" 900 700
sleep 0.5
[ "$(size)" = "900x562" ] || fail "after asking for 900x700 the client area is $(size), expected 900x562"
xdotool windowsize "$wid" 2000 300
sleep 0.5
[ "$(size)" = "1272x562" ] || fail "after asking for 2000x300 the client area is $(size), expected 1272x562"

xdotool windowactivate --sync "$wid" 2>/dev/null || true
sleep 0.3
xdotool key --clearmodifiers Escape
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Esc did not end the program"
echo "real window: 1 passed, 0 failed"
