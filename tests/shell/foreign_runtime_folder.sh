#!/usr/bin/env bash
# Without XDG_RUNTIME_DIR the program's runtime folder is /tmp/kvrt-<uid>.
# Another local user ("nobody") made it first, open to all: with the
# one-copy lock a link to a file of that user's choosing, or with that lock
# held. The demonstration still starts, in a private folder of its own, makes
# nothing through the link, and a second copy still finds the first one.
# Runs in a mount namespace with a /tmp of its own (as root); where that is
# not permitted it is skipped (exit code 77).
set -uo pipefail
demo=$1
rundir=$2
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

if [ "${KV_OWN_TMP:-}" != 1 ]; then
  unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace of our own (run as root)"
  id nobody >/dev/null 2>&1 || skip "no user nobody"
  KV_OWN_TMP=1 exec unshare --mount --propagation private "$BASH" "$0" "$@"
fi
# The build may itself lie under /tmp, which the mount hides: the program and
# its folder are read through descriptors opened before.
exec 8<"$rundir" 9<"$demo"
mount -t tmpfs kvtest /tmp || skip "cannot mount a /tmp of our own"
# A sanitizer's suppressions there are hidden too (they excuse nothing this script runs).
for v in TSAN_OPTIONS LSAN_OPTIONS; do
  [ -n "${!v:-}" ] && export "$v=$(sed -E 's/(^|[ :])suppressions=[^ :]*//' <<<"${!v}")"
done

# Waits up to 20 s until the command succeeds.
until_true() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}
ended() { ! kill -0 "$1" 2>/dev/null; }
listening() { compgen -G "/tmp/kvrt-$(id -u)-*/kv-KvDemo.sock" >/dev/null; }

work=$(mktemp -d /tmp/kvwork-XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; }
trap cleanup EXIT
cp -r "/proc/$$/fd/8/." "$work/"
name=$(basename "$demo")
cp "/proc/$$/fd/9" "$work/$name.new" && chmod +x "$work/$name.new" && mv -f "$work/$name.new" "$work/$name"
exec 8<&- 9<&-
demo=$work/$name
rm -f "$work"/KTOOL* "$work"/KvLang.dbf
mkdir -m 700 "$work"/{config,data,cache}
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache QT_QPA_PLATFORM=offscreen
unset XDG_RUNTIME_DIR
cd "$work"
taken=/tmp/kvrt-$(id -u)

for how in link held; do
  rm -rf "$taken" /tmp/kvrt-"$(id -u)"-* /tmp/victim
  runuser -u nobody -- mkdir -m 777 "$taken" || fail "nobody cannot make $taken"
  if [ "$how" = link ]; then
    runuser -u nobody -- ln -s /tmp/victim "$taken/kv-KvDemo.lock" || fail "no link"
  else
    # Held until this script ends and the pipe it feeds closes.
    mkfifo "$work/hold"
    runuser -u nobody -- flock "$taken/kv-KvDemo.lock" cat <"$work/hold" >/dev/null 2>&1 &
    exec 7>"$work/hold"
    until_true test -e "$taken/kv-KvDemo.lock" || fail "nobody's lock is not there"
  fi

  "$demo" >"$work/first.out" 2>&1 &
  first=$!
  pids+=($first)
  until_true listening || fail "$how: the program did not start in a folder of its own: $(cat "$work/first.out")"
  ended "$first" && fail "$how: the program ended"
  [ -e /tmp/victim ] && fail "$how: a file was made through nobody's link"
  [ "$(stat -c %U "$taken")" = nobody ] || fail "$how: nobody's folder was taken over"

  "$demo" >"$work/second.out" 2>&1 &
  second=$!
  until_true ended "$second" || { kill -9 "$second"; fail "$how: the second copy still runs"; }
  wait "$second" || fail "$how: the second copy ended with code $?"
  ended "$first" && fail "$how: the first copy ended"
  kill -9 "$first"
  wait "$first" 2>/dev/null
done
echo "foreign runtime folder: 2 passed, 0 failed"
