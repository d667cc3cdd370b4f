#!/usr/bin/env bash
# Start-up, idle and memory of the demonstration beside its yardstick, the
# same main window drawn by a plain Qt program ("samecontent", kept outside the
# project: KV_SAMECONTENT, else ../shared/tools/perf/samecontent beside the
# source tree; built here into BUILD_DIR/bench/samecontent, fed the pictures
# our resource generator drew). Both run on an X server of the script's own
# (Xvfb with openbox), in turns: each round starts each program STARTS times
# to its first paint (taking turns), then lets each idle for 10 s after
# start-up.
#
# Figures (median of the starts or rounds, lowest and highest in brackets;
# beside them the demo/Qt ratio twice: the ratio of the medians, and the median
# of the ratios of the starts or rounds that took turns, which holds when the
# machine's speed drifts during the run):
#   CPU to first paint   user + system time of the process up to its first paint
#   wall to first paint  from start to the end of the process, which ends there
#   idle CPU             all threads of the process over 10 s, 3 s after start;
#                        the yardstick with two threads that wake every 0.2 s,
#                        as the demonstration's tooltip and screen-print threads do
#   X server while idle  CPU the X server spends meanwhile (nothing else runs on it)
#   resident memory      after start-up
# and the demonstration's idle CPU per thread.
#
# Usage: bench/startup.sh BUILD_DIR [ROUNDS [STARTS]]   (an optimised build: bench/README.md)
# Starts are cheap and noisy (two starts of one program differ by 10% and more
# on a shared machine): 5 rounds of 40 make 200 pairs, whose median ratio
# repeats within about 1%; 30 pairs left it 3% either way.
set -euo pipefail
build=$(realpath "${1:-build}")
rounds=${2:-5}
starts=${3:-40}
source_dir=$(realpath "$(dirname "$0")/..")
yard_src=${KV_SAMECONTENT:-$source_dir/../shared/tools/perf/samecontent}

[ -x "$build/run/kvdemo" ] || { echo "no demonstration in $build/run: build it first"; exit 1; }

source "$source_dir/bench/xserver.sh"
new_work_dir

# The demonstration keeps its tables in its folder: a copy of the run folder.
mkdir "$work/run" "$work/home"
cp -r "$build/run/." "$work/run/"
rm -f "$work/run"/KTOOL* "$work/run"/KvLang.dbf
for d in config cache data runtime; do mkdir -p "$work/home/$d"; done
chmod 700 "$work/home/runtime"
export XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache XDG_DATA_HOME=$work/home/data
export XDG_RUNTIME_DIR=$work/home/runtime
unset QT_QPA_PLATFORM

yard=""
if [ -f "$yard_src/CMakeLists.txt" ]; then
  if cmake -S "$yard_src" -B "$build/bench/samecontent" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build "$build/bench/samecontent" >/dev/null; then
    yard=$build/bench/samecontent/samecontent
    # Its pictures, as our resource generator drew them.
    pictures=$build/resources/generated/pictures
    mkdir "$work/res"
    for pair in sky.bmp:11002.bmp tree.bmp:11021.bmp clipboard.ico:10006.ico cabinet.ico:10007.ico \
      printer.ico:10008.ico calculator.ico:10009.ico computer.ico:10051.ico cdrom.ico:10021.ico \
      factory.ico:10000.ico; do
      cp "$pictures/${pair#*:}" "$work/res/${pair%%:*}"
    done
    cp "$build/run/Flower.bmp" "$work/res/"
  else
    echo "the yardstick in $yard_src did not build: the demonstration's figures alone"
  fi
else
  echo "no yardstick at $yard_src (set KV_SAMECONTENT): the demonstration's figures alone"
fi

# An X server and a window manager of our own.
start_x_server "$work"
xpid=$x_server_pid

command_of() {  # command_of demo|yard ARGS...: the program's command line in $cmd
  if [ "$1" = demo ]; then
    cmd=(env "${@:2}" ./kvdemo)
  else
    cmd=(env SC_RES="$work/res" SC_POLLERS=2 "${@:2}" "$yard")
  fi
}

cpu_ns() {  # CPU time of every thread of a process, in nanoseconds
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'
}

threads() {  # "tid name ns" per thread of a process
  for t in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${t##*/}" "$(tr ' ' '_' <"$t/comm")" "$(cut -d' ' -f1 "$t/schedstat")"
  done 2>/dev/null
}

first_paint() {  # first_paint demo|yard: appends "cpu_ms wall_ms" to $work/<which>.paint
  local which=$1 t0 t1 cpu cmd
  command_of "$which" KV_EXIT_AFTER_FIRST_PAINT=1
  t0=$(date +%s%N)
  # The user and system time of the subshell, which waits for the program (no exec: time would not report).
  cpu=$( { TIMEFORMAT='%3U %3S'; time (cd "$work/run" && "${cmd[@]}" >/dev/null 2>&1); } 2>&1)
  t1=$(date +%s%N)
  echo "$(echo "$cpu" | awk '{printf "%d", ($1 + $2) * 1000}') $(((t1 - t0) / 1000000))" >>"$work/$which.paint"
}

idle() {  # idle demo|yard: appends "cpu_ms x_ms rss_kib" to $work/<which>.idle, threads to <which>.threads
  local which=$1 pid before after xbefore xafter rss cmd
  command_of "$which"
  (cd "$work/run" && exec "${cmd[@]}" >/dev/null 2>&1) &
  pid=$!
  sleep 3
  before=$(cpu_ns "$pid")
  xbefore=$(cpu_ns "$xpid")
  threads "$pid" >"$work/before"
  sleep 10
  after=$(cpu_ns "$pid")
  xafter=$(cpu_ns "$xpid")
  threads "$pid" >"$work/after"
  rss=$(awk '/VmRSS/ {print $2}' /proc/"$pid"/status)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$(((after - before) / 1000000)) $(((xafter - xbefore) / 1000000)) $rss" >>"$work/$which.idle"
  # Per thread name: threads of one name (the yardstick's) are added up.
  awk 'NR == FNR {b[$1] = $3; next} {d[$2] += ($3 - b[$1]) / 1e6} END {for (n in d) printf "%s %.1f\n", n, d[n]}' \
    "$work/before" "$work/after" >>"$work/$which.threads"
}

programs=(demo)
[ -n "$yard" ] && programs+=(yard)
# One start each first: fonts and files read once, the demonstration's tables made.
for p in "${programs[@]}"; do
  command_of "$p" KV_EXIT_AFTER_FIRST_PAINT=1
  (cd "$work/run" && "${cmd[@]}" >/dev/null 2>&1) || true
done
for r in $(seq "$rounds"); do
  # Turns: the order changes every round.
  order=("${programs[@]}")
  [ $((r % 2)) -eq 0 ] && [ ${#order[@]} -eq 2 ] && order=(yard demo)
  for _ in $(seq "$starts"); do
    for p in "${order[@]}"; do first_paint "$p"; done
  done
  for p in "${order[@]}"; do idle "$p"; done
done

stat() {  # stat FILE COLUMN [SCALE]: "median (low-high)"
  sort -n -k"$2" "$1" | awk -v c="$2" -v s="${3:-1}" '{v[NR] = $c / s} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f (%.1f-%.1f)", m, v[1], v[NR]}'
}
median() { sort -n -k"$2" "$1" | awk -v c="$2" -v s="${3:-1}" '{v[NR] = $c / s} END {
  printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# pair_ratio FILE COLUMN: the median of demo/yard line by line (the Nth start of
# each took turns), "-" where the yardstick's figure is 0.
pair_ratio() {
  paste -d' ' "$work/demo.$1" "$work/yard.$1" | awk -v c="$2" '{n = NF / 2; if ($(n + c) > 0) print $c / $(n + c)}' |
    sort -n | awk '{v[NR] = $1} END {
      if (NR == 0) print "-"; else printf "%.2fx", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

row() {  # row LABEL FILE COLUMN [SCALE] [how to compare]
  local label=$1 file=$2 col=$3 scale=${4:-1} cmp=${5:-ratio} d y rel=""
  d=$(stat "$work/demo.$file" "$col" "$scale")
  if [ -n "$yard" ]; then
    y=$(stat "$work/yard.$file" "$col" "$scale")
    local dm ym
    dm=$(median "$work/demo.$file" "$col" "$scale")
    ym=$(median "$work/yard.$file" "$col" "$scale")
    if [ "$cmp" = ratio ]; then
      rel=$(awk -v a="$dm" -v b="$ym" 'BEGIN {if (b > 0) printf "%.2fx", a / b; else print "-"}')
      rel="$rel $(pair_ratio "$file" "$col")"
    else
      rel=$(awk -v a="$dm" -v b="$ym" 'BEGIN {printf "%+.1f", a - b}')
    fi
  else
    y="-"
  fi
  printf '%-30s %-22s %-22s %s\n' "$label" "$d" "$y" "$rel"
}

echo "$rounds rounds of $starts starts on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-30s %-22s %-22s %s\n' "" "demo" "same-content Qt" "demo/Qt: of medians, by pairs"
row "CPU to first paint (ms)" paint 1
row "wall to first paint (ms)" paint 2
row "idle CPU over 10 s (ms)" idle 1
row "X server while idle (ms)" idle 2 1 difference
row "resident memory (MiB)" idle 3 1024 difference
echo
echo "idle CPU over 10 s by thread, median of the rounds (ms; threads that spent none left out):"
for p in "${programs[@]}"; do
  printf '  %-6s' "$p"
  awk '{v[$1] = v[$1] " " $2} END {for (n in v) print n v[n]}' "$work/$p.threads" | sort | while read -r name vals; do
    m=$(printf '%s\n' $vals | sort -n | awk '{v[NR] = $1} END {printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
    [ "$m" = "0.0" ] || printf ' %s %s' "$name" "$m"
  done
  echo
done
