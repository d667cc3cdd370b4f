#!/usr/bin/env bash
# Runs a benchmark program on an X server of its own with a window manager,
# as a user's screen shows it: bench/on-x.sh PROGRAM [ARGS...]
#   bash bench/on-x.sh build-bench/bench/bench_pages --benchmark_filter=KeyToScreen
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: bench/on-x.sh PROGRAM [ARGS...]"; exit 2; }
source "$(dirname "$0")/xserver.sh"
new_work_dir
start_x_server "$work"
echo "on display $DISPLAY, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
QT_QPA_PLATFORM=xcb "$@"
