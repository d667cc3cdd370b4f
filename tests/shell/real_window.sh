#!/usr/bin/env bash
# The demonstration in a real X window under openbox: its title, that its
# height is fixed while its width can grow, that a second start brings it
# back, and that Esc ends it.
set -euo pipefail
demo=$1
rundir=$2
fail() { echo "FAIL: $*"; exit 1; }

# Waits up to 20 s until the command succeeds.
until_true() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}

pids=()
# The program writes its tables into its current folder: a copy of the run folder.
work=$(mktemp -d)
cp -r "$rundir/." "$work/"
rm -f "$work"/KTOOL* "$work"/KvLang.dbf
xvfb=
cleanup() {
  for p in "${pids[@]}" $xvfb; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# The user's folders, the window manager's log among them, are the test's own.
mkdir -m 700 "$work"/{config,data,cache,run}
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
# Its runtime folder too: another running copy elsewhere must not end this one.
export XDG_RUNTIME_DIR=$work/run

# A free display, chosen by the server.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
until_true grep -q . "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
openbox --sm-disable >"$work/openbox.out" 2>&1 &
pids+=($!)
until_true sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "openbox did not start: $(cat "$work/openbox.out")"

export QT_QPA_PLATFORM=xcb
cd "$work"
"$demo" &
app=$!
pids+=($app)

wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^KORVANE Library Demo$" | head -n 1) ||
  fail "no window titled KORVANE Library Demo"
size() { xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}'; }
# The window manager applies a size in its own time.
size_is() { [ "$(size)" = "$1" ]; }
# 780 by 600 with openbox's frame: 1 at the sides, 20 above, 5 below a sizing border.
until_true size_is 778x575 || fail "client area $(size), expected 778x575"

# Wider yes, taller no; never wider than the desktop (1280 less the frame's 2).
xdotool windowsize "$wid" 900 700
until_true size_is 900x575 || fail "after asking for 900x700 the client area is $(size), expected 900x575"
xdotool windowsize "$wid" 2000 300
until_true size_is 1278x575 || fail "after asking for 2000x300 the client area is $(size), expected 1278x575"

# A second start while the first copy is minimised: it ends at once and the
# first copy's window comes back.
xdotool windowminimize --sync "$wid"
visible() { xdotool search --onlyvisible --name "^KORVANE Library Demo$" >/dev/null 2>&1; }
until_true eval '! visible' || fail "the window did not minimise"
"$demo" &
second=$!
ended() { ! kill -0 "$1" 2>/dev/null; }
until_true ended "$second" || { kill "$second"; fail "the second copy still runs"; }
wait "$second" || fail "the second copy ended with code $?"
timeout 20 xdotool search --sync --onlyvisible --name "^KORVANE Library Demo$" >/dev/null ||
  fail "the first copy's window did not come back"

# Esc goes to the active window: it must be the demonstration's.
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$wid" ]; }
until_true eval 'active || { xdotool windowactivate "$wid" 2>/dev/null; false; }' ||
  fail "the window did not become active"
xdotool key --clearmodifiers Escape
until_true ended "$app" || fail "Esc did not end the program"
echo "real window: 1 passed, 0 failed"
