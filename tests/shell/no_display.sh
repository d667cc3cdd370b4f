#!/usr/bin/env bash
# Started where no window can be shown (no display set, or one no server
# answers), the demonstration says so in one line and ends with code 1
# instead of being aborted by the toolkit.
set -uo pipefail
demo=$1
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
cd "$work"
for display in "" ":64999"; do
  if [ -z "$display" ]; then set -- -u DISPLAY; else set -- DISPLAY="$display"; fi
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$@" XDG_RUNTIME_DIR="$work/run" "$demo" >out 2>err
  rc=$?
  [ "$rc" = 1 ] || fail "DISPLAY='$display': exit code $rc, expected 1; stderr: $(cat err)"
  [ "$(wc -l <err)" = 1 ] || fail "DISPLAY='$display': expected one line, got: $(cat err)"
  grep -q '^kvdemo: no graphical session' err || fail "DISPLAY='$display': $(cat err)"
  [ ! -s out ] || fail "DISPLAY='$display': wrote to stdout: $(cat out)"
done
echo "PASS"
