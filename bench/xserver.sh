# Sourced by the benchmark scripts: an X server of the script's own (Xvfb, on a
# display it picks itself) with a window manager (openbox), for what a user
# sees on a screen. start_x_server DIR: starts both, exports DISPLAY, sets
# x_server_pid and adds both processes to the array `pids` (the caller kills
# them at its end). The screen is 1920 by 1080: room for a main window of the
# demonstration and a yardstick's side by side. new_work_dir: a fresh folder in
# `work`, removed at the script's end, when the processes in `pids` are killed.
new_work_dir() {
  work=$(mktemp -d)
  pids=()
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
}

start_x_server() {
  local dir=$1
  for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/deps.sh installs it)"; exit 1; }
  done
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  x_server_pid=$!
  pids+=("$x_server_pid")
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
  export DISPLAY=:$(head -n 1 "$dir/display")
  openbox >/dev/null 2>&1 &
  pids+=("$!")
  # The window manager owns the screen once it has selected its root window's events.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
}
