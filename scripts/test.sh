#!/usr/bin/env bash
# Builds and runs every test headless: the normal build (with the real-window
# checks under Xvfb), then every test again under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer, then a bounded fuzz run.
set -euo pipefail
# In an empty environment (env -i) no search path is exported; the tools started here need one
# (cmake finds its own files through it).
[ -n "$(printenv PATH)" ] || export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# The printing tests' cupsd, cupsreject and lpadmin and the second-user test's runuser live in sbin,
# which a plain user's search path lacks (they skipped or failed without it).
case ":$PATH:" in *:/usr/sbin:*) ;; *) export PATH="$PATH:/usr/sbin:/sbin" ;; esac
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# The tests run in the UTF-8 locale the runtime expects, whatever the caller's. Without one, and with
# the system's cupsd running, the screen-print test's printing leaves a dynamic TLS block that the
# leak checker of GCC 12's AddressSanitizer misreads at exit ("Tracer caught signal 11").
export LC_ALL=C.UTF-8
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
export CTEST_OUTPUT_ON_FAILURE=1
# Without a compiler cache from earlier runs (a fresh machine) ccache would only add its own work to
# every compile: the builds go straight to the compiler then.
[ -d "${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}" ] || [ -d "$HOME/.ccache" ] || export CCACHE_DISABLE=1
status=0
failed_sections=()
fail() { status=1; failed_sections+=("$1"); }

section() { printf '\n=== %s ===\n' "$*"; }

section "build"
# No optimisation and no debug information: the quickest build to make from scratch. Each target's
# sources compile in batches (KV_UNITY). The benchmarks are built in the same pass, so that they
# cannot rot (they run by hand, see bench/README.md); a build that fails still runs what it made.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O0 -DNDEBUG" \
  -DKV_WERROR=ON -DKV_BENCH=ON -DKV_UNITY=ON >/dev/null
cmake --build build-test -- -k 0 || fail "build"
section "tests"
# CupsQueue.Start starts a CUPS daemon of the run's own with a queue that writes PDF files; run by
# root, CupsQueue.ListingFromAPrivateFolder prints again from inside a folder only root may enter.
ctest --test-dir build-test -j "$jobs" --timeout 300 || fail "tests"

# Builds and runs every test of a sanitizer build, the real-input ones too. The resource
# generator is the normal build's: it is built without the sanitizers anyway.
sanitized() {  # sanitized NAME KIND [CMAKE-OPTION...]
  local dir=$1 kind=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE="$kind" -DKV_DEMO=ON -DKV_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DKV_UNITY=ON -DKV_RESGEN="$PWD/build-test/resources/kv_resgen" "$@" \
    >/dev/null || return 1
  cmake --build "$dir" || { echo "the $kind build failed"; return 1; }
  # One program more than cores: the tooltip and real-input programs spend much of their
  # time waiting for the clock or the X server, and another takes that time.
  ctest --test-dir "$dir" -j "$((jobs + 1))" --timeout 600
}

section "AddressSanitizer + UndefinedBehaviorSanitizer"
# Leak detection is on: a leak of the project's own fails the run. Each test program runs whole (one
# start of the sanitizer for all its cases), so what a case let go of is a leak once later cases ran.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 sanitized build-asan address -DKV_TEST_WHOLE_PROGRAMS=ON ||
  fail "AddressSanitizer"

section "ThreadSanitizer"
# Libraries not built for the detector synchronise out of its sight: their own accesses are
# left out, ours are checked (tests/tsan.supp). Test programs run whole here too, but for the two
# whose cases must run apart under the detector (tests/CMakeLists.txt: TSAN_CASES_APART).
TSAN_OPTIONS="halt_on_error=1 ignore_noninstrumented_modules=1 suppressions=$PWD/tests/tsan.supp" \
  sanitized build-tsan thread -DKV_TEST_WHOLE_PROGRAMS=ON || fail "ThreadSanitizer"

section "fuzz"
# Each target briefly (eight targets of 5 s, one per core at a time); fuzz/long.sh runs them long.
# Their output goes to build-fuzz/<target>.log. A fixed seed: a slower machine runs a part of
# the same inputs, so what passed here passes there; fuzz/long.sh searches with new seeds.
FUZZ_SEED=${FUZZ_SEED:-1} FUZZ_JOBS=$jobs bash fuzz/run.sh "${FUZZ_SECONDS:-5}" || fail "fuzz"

section "result"
if [ $status -eq 0 ]; then
  echo "all test runs passed"
else
  # Repeated here so that the end of the log says what failed.
  for dir in build-test build-asan build-tsan; do [ -d "$dir" ] && bash scripts/failed-tests.sh "$dir"; done
  df -h . | tail -n 1 | awk '{print "disk: " $4 " free of " $2}'
  echo "some test runs failed: ${failed_sections[*]}"
fi
exit $status
