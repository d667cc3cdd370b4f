#!/usr/bin/env bash
# Builds the registry store reader's fuzz target with clang 14 (libFuzzer,
# ASan, UBSan) and runs it for a bounded time.
#   fuzz/registry_run.sh [SECONDS]   default 60; FUZZ_BUILD_DIR overrides the build folder
# Exits non-zero when the fuzzer finds a crash, a leak or a broken round trip;
# the input that did it is left in the build folder (crash-*, leak-*).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
cxx="${CXX_FUZZ:-clang++-14}"
corpus="$build/registry-corpus"
mkdir -p "$corpus"

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$root/runtime")
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

echo "building $build/registry_fuzz"
"$cxx" "${flags[@]}" "${sanitize[@]}" "$root/fuzz/registry_fuzz.cpp" "$root/runtime/win/RegistryStore.cpp" \
  -o "$build/registry_fuzz"
"$cxx" "${flags[@]}" "$root/fuzz/registry_seeds.cpp" "$root/runtime/win/Registry.cpp" \
  "$root/runtime/win/RegistryStore.cpp" -o "$build/registry_seeds"
"$build/registry_seeds" "$corpus"

cd "$build"
echo "fuzzing the registry store reader for ${seconds}s"
./registry_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  "$corpus"
