#!/usr/bin/env bash
# Starts a CUPS daemon of our own (its own folders and socket, the system's
# left alone) with a queue that writes each job as a PDF file, for the tests
# that print through a real queue.
#   cups-queue.sh start DIR   -> DIR/env holds CUPS_SERVER, the queue and its output file
#   cups-queue.sh stop DIR
# Without cupsd, or when it cannot start, DIR/env is not written and the
# tests that need it skip, saying so.
set -uo pipefail
# cupsd and lpadmin live in sbin, which a plain user's PATH may lack.
export PATH="$PATH:/usr/sbin:/sbin"
action=$1
dir=$(realpath -m "$2")
queue=KvPdf
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd

if [ "$action" = stop ]; then
  [ -f "$dir/cupsd.pid" ] && kill "$(cat "$dir/cupsd.pid")" 2>/dev/null
  rm -f "$dir/env" "$dir/cupsd.pid"
  exit 0
fi

rm -f "$dir/env"
mkdir -p "$dir"/{conf,spool,cache,state,log,out,tmp}
if ! command -v cupsd >/dev/null || [ ! -f "$ppd" ]; then
  echo "cups-queue: cupsd or the PDF printer description is not installed; no queue"
  exit 0
fi
# Jobs are written by the backends' user.
chmod 755 "$dir"
chmod 1777 "$dir/out" "$dir/tmp"
cat >"$dir/conf/cupsd.conf" <<CONF
Listen $dir/cups.sock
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
cat >"$dir/conf/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $dir/conf
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
CONF
# In the foreground of a process of its own, so that its id is known.
setsid cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" >"$dir/log/start" 2>&1 </dev/null &
echo $! >"$dir/cupsd.pid"
export CUPS_SERVER=$dir/cups.sock
running() { lpstat -r 2>/dev/null | grep -q "is running"; }
for _ in $(seq 100); do running && break; sleep 0.1; done
if ! running; then
  echo "cups-queue: cupsd did not start: $(cat "$dir/log/start" "$dir/log/error_log" 2>/dev/null)"
  exit 0
fi
if ! lpadmin -p "$queue" -E -v "file://$dir/out/listing.pdf" -P "$ppd" 2>"$dir/log/lpadmin" ||
   ! lpadmin -d "$queue" 2>>"$dir/log/lpadmin"; then
  echo "cups-queue: no queue: $(cat "$dir/log/lpadmin")"
  exit 0
fi
printf 'CUPS_SERVER=%s\nKV_CUPS_QUEUE=%s\nKV_CUPS_OUTPUT=%s\n' "$CUPS_SERVER" "$queue" "$dir/out/listing.pdf" >"$dir/env"
echo "cups-queue: queue $queue writes $dir/out/listing.pdf"
