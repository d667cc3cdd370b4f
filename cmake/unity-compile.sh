#!/usr/bin/env bash
# Compiler launcher of the unity build (KV_UNITY): runs the compile command it
# is given. When that command compiles a batch of sources (CMake's
# Unity/unity_*.cxx) and fails, the first source the errors name is compiled on
# its own and the rest again as a batch, until all compile; the objects are then
# joined into the batch's one object by a relocatable link. So two files of one
# batch may both have a helper of the same name in an anonymous namespace (or
# a static one), or leave a macro behind that the next one's headers trip on,
# and a file added to a folder never breaks the build of the files it lands
# beside. A real error shows as the failing file's own.
set -uo pipefail

src="" obj="" dep=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
  -c) src=${args[i + 1]} ;;
  -o) obj=${args[i + 1]} ;;
  -MF) dep=${args[i + 1]} ;;
  esac
done
case $src in
*/Unity/unity_*.cxx) ;;
*) exec "$@" ;;
esac

errors=$obj.errors
if "$@" 2>"$errors"; then
  cat "$errors" >&2 # warnings
  rm -f "$errors"
  exit 0
fi
mapfile -t rest < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$src")
[ ${#rest[@]} -gt 1 ] || { cat "$errors" >&2; rm -f "$errors"; exit 1; }
echo "note: $src: its sources do not compile as one batch; split" >&2

parts=() n=0
# compile SOURCE: the command for one source (or a batch file of several) into the next part.
compile() {
  local one=("${args[@]}") i
  for ((i = 0; i < ${#one[@]}; i++)); do
    case ${one[i]} in
    -c) one[i + 1]=$1 ;;
    -o) one[i + 1]=$obj.$n.o ;;
    -MF) one[i + 1]=$obj.$n.d ;;
    esac
  done
  local part=$obj.$n.o
  n=$((n + 1))
  "${one[@]}" 2>"$errors" || { rm -f "${part%.o}.d"; return 1; }
  parts+=("$part")
}
while :; do
  # The first of the rest that the errors name: the file that broke the batch.
  first=""
  for s in "${rest[@]}"; do
    at=$(grep -n -F -m1 "$s:" "$errors" | cut -d: -f1)
    [ -n "$at" ] && { [ -z "$first" ] || [ "$at" -lt "$firstAt" ]; } && first=$s firstAt=$at
  done
  if [ -z "$first" ]; then
    # Nothing named: each on its own.
    for s in "${rest[@]}"; do compile "$s" || { cat "$errors" >&2; exit 1; }; done
    break
  fi
  compile "$first" || { cat "$errors" >&2; exit 1; }
  left=()
  for s in "${rest[@]}"; do [ "$s" = "$first" ] || left+=("$s"); done
  rest=("${left[@]}")
  if [ ${#rest[@]} -eq 1 ]; then
    compile "${rest[0]}" || { cat "$errors" >&2; exit 1; }
    break
  fi
  # The batch file stays: the part's dependencies name it.
  printf '#include "%s"\n' "${rest[@]}" >"$obj.rest.cxx"
  compile "$obj.rest.cxx" && break
done
cat "$errors" >&2 # warnings of the last part
rm -f "$errors"
ld -r -o "$obj" "${parts[@]}" || exit 1
# Every part names the batch's object as its target: their dependencies are its.
[ -z "$dep" ] || cat "${parts[@]/%.o/.d}" >"$dep"
rm -f "${parts[@]}" "${parts[@]/%.o/.d}"
