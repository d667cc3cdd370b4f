#!/usr/bin/env bash
# Builds the table engine's fuzz target with clang 14 (libFuzzer, ASan, UBSan)
# and runs it for a bounded time, starting from seeds that the engine makes.
#   fuzz/run.sh [SECONDS]      default 60
# Environment: FUZZ_BUILD_DIR (default build-fuzz), CXX_FUZZ (default clang++-14).
# Exits non-zero when the fuzzer finds a crash, a leak, a hang or an exception
# other than rt::RuntimeError; the input is left in the build folder (crash-*,
# leak-*, timeout-*) and can be replayed with: build-fuzz/db_fuzz FILE
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
cxx="${CXX_FUZZ:-clang++-14}"
mkdir -p "$build/obj" "$build/corpus"

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$root/runtime")
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

echo "building in $build"
sources=("$root"/runtime/core/*.cpp "$root"/runtime/db/*.cpp "$root"/runtime/sys/*.cpp "$root"/fuzz/db_fuzz.cpp "$root"/fuzz/make_seeds.cpp)
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} sh -c \
  'o="$0/obj/$(basename "$1" .cpp).o"; "$2" $3 -fsanitize=fuzzer-no-link -c "$1" -o "$o"' \
  "$build" {} "$cxx" "${flags[*]} ${sanitize[*]}"
engine=()
for s in "$root"/runtime/core/*.cpp "$root"/runtime/db/*.cpp "$root"/runtime/sys/*.cpp; do engine+=("$build/obj/$(basename "$s" .cpp).o"); done
"$cxx" "${sanitize[@]}" -fsanitize=fuzzer "$build/obj/db_fuzz.o" "${engine[@]}" -o "$build/db_fuzz"
"$cxx" "${sanitize[@]}" -fsanitize=fuzzer-no-link "$build/obj/make_seeds.o" "${engine[@]}" -o "$build/make_seeds"
"$build/make_seeds" "$build/corpus"

cd "$build"
echo "fuzzing for ${seconds}s"
./db_fuzz -max_total_time="$seconds" -max_len=200000 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus
