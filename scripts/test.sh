#!/usr/bin/env bash
# Builds and runs every test headless: the normal build (with the real-window
# check under Xvfb), then the tests again under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer, then a bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export CTEST_OUTPUT_ON_FAILURE=1
status=0

section() { printf '\n=== %s ===\n' "$*"; }

section "build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON >/dev/null
cmake --build build
section "tests"
ctest --test-dir build -j "$jobs" --timeout 300 || status=1

section "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=address -DKV_DEMO=ON -DKV_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1" >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j "$jobs" --timeout 600 -LE xvfb || status=1

section "ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=thread -DKV_DEMO=ON -DKV_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1" >/dev/null
cmake --build build-tsan
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build-tsan -j "$jobs" --timeout 600 -LE xvfb || status=1

section "fuzz"
for script in fuzz/*run.sh; do
  [ -f "$script" ] || continue
  bash "$script" "${FUZZ_SECONDS:-30}" || status=1
done

section "result"
[ $status -eq 0 ] && echo "all test runs passed" || echo "some test runs failed"
exit $status
