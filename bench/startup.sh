#!/usr/bin/env bash
# Start-up to first paint, idle CPU over 10 s and resident memory of the
# demonstration, beside a plain Qt program of similar size started the same way;
# idle CPU also for the demonstration with a second poller beside its tooltip
# thread. The programs run in a copy of the run folder, which keeps their tables.
# Usage: bench/startup.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$(realpath "$build/run")/." "$work/"
rm -f "$work"/KTOOL* "$work"/KvLang.dbf
cp "$(realpath "$build/bench/bench_baseline_qt")" "$(realpath "$build/bench/bench_demo_two_pollers")" "$work/"
demo=$work/kvdemo
pollers=$work/bench_demo_two_pollers
base=$work/bench_baseline_qt
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

first_paint_ms() {  # median of 9 runs
  local prog=$1 times=()
  for _ in $(seq 9); do
    local t0 t1
    t0=$(date +%s%N)
    (cd "$work" && KV_EXIT_AFTER_FIRST_PAINT=1 "$prog" >/dev/null 2>&1)
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 5p
}

cpu_ns() {  # CPU time of all threads of the process, in nanoseconds
  cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {printf "%d\n", s}'
}

idle() {  # prints "cpu_ms rss_kib" for 10 s of idling
  local prog=$1
  (cd "$work" && exec "$prog") >/dev/null 2>&1 &
  local pid=$!
  sleep 2
  local before after rss
  before=$(cpu_ns $pid)
  sleep 10
  after=$(cpu_ns $pid)
  rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  kill $pid
  wait $pid 2>/dev/null || true
  echo "$(((after - before) / 1000000)) $rss"
}

d_paint=$(first_paint_ms "$demo")
b_paint=$(first_paint_ms "$base")
read -r d_cpu d_rss < <(idle "$demo")
read -r p_cpu _ < <(idle "$pollers")
read -r b_cpu b_rss < <(idle "$base")
printf '%-34s %10s %10s\n' "" "demo" "plain Qt"
printf '%-34s %10s %10s\n' "first paint (ms, median)" "$d_paint" "$b_paint"
printf '%-34s %10s %10s\n' "idle CPU over 10 s (ms)" "$d_cpu" ""
printf '%-34s %10s %10s\n' "  the same with two pollers (ms)" "$p_cpu" "$b_cpu"
printf '%-34s %10s %10s\n' "resident memory (KiB)" "$d_rss" "$b_rss"
