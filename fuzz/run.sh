#!/usr/bin/env bash
# Builds the fuzz targets with clang 14 (libFuzzer, ASan with its leak check,
# UBSan) and runs each for a bounded time, starting from seeds that the
# runtime makes. The targets:
#   db        tables with their memo files and indexes, through the table functions
#   dbparts   memo and index files on their own, and index changes against a model
#   bin2var   Bin2Var and Var2Bin
#   kvlang    the caption header reader
#   image     BMP, JPEG, PNG, GIF and ICO decoding
#   registry  the registry store file reader
#   wav       the WAVE sound reader
#   ctext     the compound text reader (other programs' window titles)
#
#   fuzz/run.sh [SECONDS] [TARGET...]   SECONDS for each target (default 60); every target when none is named
# Environment: FUZZ_BUILD_DIR (default build-fuzz), CXX_FUZZ (default clang++-14),
# FUZZ_JOBS (how many targets run at once, default 1; their output then goes to <target>.log),
# FUZZ_BUILD_JOBS (compilers at once, default one per core), FUZZ_SEED (the fuzzers' random seed;
# by default a new one each run).
# Exits non-zero when a fuzzer finds a crash, a leak, a hang or a broken check;
# the input is left in the build folder as <target>-crash-*, -leak-*, -timeout-*
# and is replayed with: build-fuzz/<target>_fuzz FILE. The corpora in
# build-fuzz/<target>-corpus grow from run to run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(db dbparts bin2var kvlang image registry wav ctext)
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
cxx="${CXX_FUZZ:-clang++-14}"
jobs="${FUZZ_JOBS:-1}"
build_jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
obj="$build/obj"
mkdir -p "$obj"

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I"$root/runtime" -I"$root")
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
read -r -a qt <<<"$(pkg-config --cflags Qt6Gui) -fPIC"
read -r -a qtlibs <<<"$(pkg-config --libs Qt6Gui)"

# compile [FLAG...] -- SOURCE...: objects named after their sources, up to
# build_jobs compilers at once.
compile() {
  local extra=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do extra+=("$1"); shift; done
  shift
  local src
  for src in "$@"; do
    while [ "$(jobs -rp | wc -l)" -ge "$build_jobs" ]; do wait -n; done
    "$cxx" "${flags[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link "${extra[@]}" -c "$src" \
      -o "$obj/$(basename "$src" .cpp).o" &
  done
}
objects() { for s in "$@"; do printf '%s\n' "$obj/$(basename "$s" .cpp).o"; done; }

echo "building in $build"
engine_src=("$root"/runtime/core/*.cpp "$root"/runtime/db/*.cpp "$root"/runtime/sys/*.cpp)
compile -- "${engine_src[@]}" "$root/dialogs/KvLang.cpp" "$root/runtime/win/RegistryStore.cpp" \
  "$root/runtime/win/Registry.cpp" "$root/runtime/win/WavFile.cpp" "$root"/fuzz/{db,dbparts,bin2var,kvlang,registry,wav}_fuzz.cpp \
  "$root/fuzz/make_seeds.cpp" "$root/fuzz/registry_seeds.cpp"
compile "${qt[@]}" -- "$root/runtime/gra/ImageIO.cpp" "$root/runtime/gra/ImageCache.cpp" "$root/runtime/gra/Resources.cpp" \
  "$root/fuzz/no_system_pictures.cpp" "$root/fuzz/image_fuzz.cpp" "$root/fuzz/image_seeds.cpp" \
  "$root/runtime/gui/X11.cpp" "$root/fuzz/ctext_fuzz.cpp"
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n; done

mapfile -t engine < <(objects "${engine_src[@]}")
link() {  # link NAME OBJECT... : a fuzzer
  local name=$1
  shift
  "$cxx" "${sanitize[@]}" -fsanitize=fuzzer "$@" -o "$build/$name"
}
link db_fuzz "$obj/db_fuzz.o" "${engine[@]}"
link dbparts_fuzz "$obj/dbparts_fuzz.o" "${engine[@]}"
link bin2var_fuzz "$obj/bin2var_fuzz.o" "${engine[@]}"
link kvlang_fuzz "$obj/kvlang_fuzz.o" "$obj/KvLang.o" "${engine[@]}"
link image_fuzz "$obj/image_fuzz.o" "$obj/ImageIO.o" "$obj/ImageCache.o" "$obj/Resources.o" "$obj/no_system_pictures.o" \
  "${qtlibs[@]}"
link registry_fuzz "$obj/registry_fuzz.o" "$obj/RegistryStore.o"
link wav_fuzz "$obj/wav_fuzz.o" "$obj/WavFile.o"
link ctext_fuzz "$obj/ctext_fuzz.o" "$obj/X11.o" "$obj/Text.o" "${qtlibs[@]}"
"$cxx" "${sanitize[@]}" "$obj/make_seeds.o" "${engine[@]}" -o "$build/make_seeds"
"$cxx" "${sanitize[@]}" "$obj/image_seeds.o" "${qtlibs[@]}" -o "$build/image_seeds"
"$cxx" "${sanitize[@]}" "$obj/registry_seeds.o" "$obj/Registry.o" "$obj/RegistryStore.o" "${engine[@]}" \
  -o "$build/registry_seeds"

# The seeds, the longest input and the run of one target.
seeds() {
  local corpus="$build/$1-corpus"
  mkdir -p "$corpus"
  case $1 in
  db | dbparts | bin2var) "$build/make_seeds" "$1" "$corpus" ;;
  kvlang) cp "$root/include/KvLang.ch" "$corpus/shipped.ch" ;;
  image) "$build/image_seeds" "$corpus" ;;
  registry) "$build/registry_seeds" "$corpus" ;;
  wav)  # the head of a small PCM file
    printf 'RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x08\0\0\0\1\2\3\4\5\6\7\x08' \
      >"$corpus/seed-pcm16.wav" ;;
  ctext)  # Latin-1, a set designated, a UTF-8 segment, a two-byte set, an extended segment
    printf 'Gr\xfc\xdfe \x1b-b\xa4 \x1b-L\xbf\xe0 \x1b%%G\xe2\x82\xac\x1b%%@ \x1b$(BF|\x1b(B \x1b%%/1\x80\x89koi8-r\x02\xf0\xd2' \
      >"$corpus/seed.ct" ;;
  *) echo "no fuzz target $1" >&2; return 2 ;;
  esac
}
max_len() {
  case $1 in
  db) echo 200000 ;;
  dbparts) echo 12288 ;;
  bin2var) echo 4096 ;;
  kvlang) echo 8192 ;;
  image) echo 4096 ;;  # with time_limit: as long as the heaviest picture that fits its bytes takes
  wav | ctext) echo 4096 ;;
  *) echo 65536 ;;
  esac
}
# The time one input may take. The heaviest pictures of 4 KB that fit their
# bytes (a GIF of 11 megapixels, a PNG of one bit a pixel at the 32 megapixel
# limit) take 2 to 3.5 s with the sanitizers on a machine busy on every core;
# a picture that takes longer declares more than its bytes can hold (a picture
# bomb), which the reader must refuse. The target also checks each picture
# against its bytes, which catches a bomb whatever the machine's speed.
time_limit() {
  case $1 in
  image) echo 5 ;;
  *) echo 10 ;;
  esac
}
fuzz_one() {
  echo "fuzzing $1 for ${seconds}s"
  (cd "$build" && "./$1_fuzz" -max_total_time="$seconds" -max_len="$(max_len "$1")" -timeout="$(time_limit "$1")" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/$1-" ${FUZZ_SEED:+-seed="$FUZZ_SEED"} "$1-corpus")
}

for t in "${targets[@]}"; do seeds "$t"; done
status=0
if [ "$jobs" -le 1 ]; then
  for t in "${targets[@]}"; do fuzz_one "$t" || { echo "fuzz target $t failed"; status=1; }; done
else
  for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    (
      rc=0
      fuzz_one "$t" >"$build/$t.log" 2>&1 || rc=$?
      echo "$rc" >"$build/$t.status"
    ) &
  done
  wait
  for t in "${targets[@]}"; do
    if [ "$(cat "$build/$t.status")" = 0 ]; then echo "$t: passed"; else
      echo "$t: FAILED (see $build/$t.log)"
      tail -n 30 "$build/$t.log"
      status=1
    fi
  done
fi
exit $status
