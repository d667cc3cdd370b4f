#!/usr/bin/env bash
# Builds the WAVE reader's fuzz target with clang 14 (libFuzzer, ASan, UBSan)
# and runs it for a bounded time.
#   fuzz/wav_run.sh [SECONDS]   default 60; FUZZ_BUILD_DIR overrides the build folder
# Exits non-zero when the fuzzer finds a crash or a sound it should not have
# accepted; the input that did it is left in the build folder (crash-*).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
cxx="${CXX_FUZZ:-clang++-14}"
corpus="$build/wav-corpus"
mkdir -p "$corpus"

echo "building $build/wav_fuzz"
"$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer -I"$root/runtime" \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$root/fuzz/wav_fuzz.cpp" "$root/runtime/win/WavFile.cpp" -o "$build/wav_fuzz"
# A seed: the head of a small PCM file.
printf 'RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x08\0\0\0\1\2\3\4\5\6\7\x08' \
  >"$corpus/seed-pcm16.wav"

cd "$build"
echo "fuzzing the WAVE reader for ${seconds}s"
./wav_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
