#!/usr/bin/env bash
# Starts a CUPS daemon of our own (its own folders and socket, the system's
# left alone) with a queue that writes each job as a PDF file, for the tests
# that print through a real queue.
#   cups-queue.sh start DIR   -> DIR/env holds CUPS_SERVER, the queue, its output file and the daemon's log
#   cups-queue.sh stop DIR    -> the daemon ended, its folders removed, its log kept as DIR/error_log
# The daemon's folders are made for the run under /tmp, not in DIR: started by
# root, cupsd runs its filters as lp, which cannot pass a home folder only its
# owner may enter, wherever the build lies.
# Without cupsd, or when it cannot start, DIR/env is not written and the
# tests that need it skip, saying so.
set -uo pipefail
# cupsd and lpadmin live in sbin, which a plain user's PATH may lack.
export PATH="$PATH:/usr/sbin:/sbin"
action=$1
dir=$(realpath -m "$2")
queue=KvPdf
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd

stop() {
  local run pid
  rm -f "$dir/env"
  run=$(cat "$dir/daemon" 2>/dev/null) || return 0
  rm -f "$dir/daemon"
  # Only a folder this script made is removed.
  [[ $run =~ ^/tmp/kv-cups\.[A-Za-z0-9]{6}$ ]] || return 0
  if pid=$(cat "$run/cupsd.pid" 2>/dev/null) && kill "$pid" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  cp "$run/log/error_log" "$dir/error_log" 2>/dev/null
  rm -rf "$run"
}

stop  # a daemon that an interrupted run left
[ "$action" = stop ] && exit 0

mkdir -p "$dir"
if ! command -v cupsd >/dev/null || [ ! -f "$ppd" ]; then
  echo "cups-queue: cupsd or the PDF printer description is not installed; no queue"
  exit 0
fi
if ! run=$(mktemp -d /tmp/kv-cups.XXXXXX); then
  echo "cups-queue: no folder for the daemon under /tmp; no queue"
  exit 0
fi
echo "$run" >"$dir/daemon"
mkdir -m 700 "$run"/{conf,spool,cache,state,log,out,tmp}
users=
if [ "$(id -u)" -eq 0 ]; then
  # The filters' user may pass the run's folder and write temporary files,
  # no more: cupsd gives its own folders to that group itself.
  users=$'User lp\nGroup lp'
  chgrp lp "$run" "$run/tmp" && chmod 710 "$run" && chmod 1770 "$run/tmp" ||
    { echo "cups-queue: the folders cannot be given to the filters' user lp; no queue"; exit 0; }
fi
cat >"$run/conf/cupsd.conf" <<CONF
Listen $run/cups.sock
LogLevel warn
WebInterface No
Browsing Off
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$run/conf/cups-files.conf" <<CONF
$users
FileDevice Yes
ServerRoot $run/conf
RequestRoot $run/spool
CacheDir $run/cache
StateDir $run/state
TempDir $run/tmp
ErrorLog $run/log/error_log
AccessLog $run/log/access_log
PageLog $run/log/page_log
CONF
# In the foreground of a process of its own, so that its id is known.
setsid cupsd -f -c "$run/conf/cupsd.conf" -s "$run/conf/cups-files.conf" >"$run/log/start" 2>&1 </dev/null &
echo $! >"$run/cupsd.pid"
export CUPS_SERVER=$run/cups.sock
running() { lpstat -r 2>/dev/null | grep -q "is running"; }
for _ in $(seq 100); do running && break; sleep 0.1; done
if ! running; then
  echo "cups-queue: cupsd did not start: $(cat "$run/log/start" "$run/log/error_log" 2>/dev/null)"
  exit 0
fi
if ! lpadmin -p "$queue" -E -v "file://$run/out/listing.pdf" -P "$ppd" 2>"$run/log/lpadmin" ||
   ! lpadmin -d "$queue" 2>>"$run/log/lpadmin"; then
  echo "cups-queue: no queue: $(cat "$run/log/lpadmin")"
  exit 0
fi
printf 'CUPS_SERVER=%s\nKV_CUPS_QUEUE=%s\nKV_CUPS_OUTPUT=%s\nKV_CUPS_LOG=%s\n' \
  "$CUPS_SERVER" "$queue" "$run/out/listing.pdf" "$run/log/error_log" >"$dir/env"
echo "cups-queue: queue $queue writes $run/out/listing.pdf"
