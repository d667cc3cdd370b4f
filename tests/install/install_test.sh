#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds a small outside program
# against the installed package and runs it.
# Usage: install_test.sh BUILD_DIR CONSUMER_SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
# The demonstration and the help page it opens, where it looks for it.
if [ -e "$build/run/kvdemo" ]; then
  [ -x "$work/prefix/bin/kvdemo" ] || fail "the demonstration was not installed"
  [ -f "$work/prefix/share/kvdemo/Help/KvLib.html" ] || fail "the help page was not installed"
fi
# The toolkit's printing, which the library loads when a program first prints.
[ -n "$(find "$work/prefix" -path '*/kvlib/libkvprint.so')" ] || fail "the printing module was not installed"
# The layer-private headers stay inside, but for those an installed header
# includes; the installed headers need nothing else (no Qt).
include="$work/prefix/include/KvLib"
cat >"$work/private.cmake" <<EOF
include("$(dirname "$0")/../../cmake/LayerHeaders.cmake")
foreach(header IN LISTS KV_RUNTIME_PRIVATE_HEADERS KV_CONTROLS_PRIVATE_HEADERS)
  message(NOTICE "\${header}")
endforeach()
EOF
private=$(cmake -P "$work/private.cmake" 2>&1) || fail "the list of private headers: $private"
for header in $private; do
  [ ! -e "$include/$header" ] || grep -rqF --include='*.h' "#include \"$header\"" "$include" ||
    fail "$header is private to its layer and no installed header needs it, but it was installed"
done
find "$include" -name '*.h' -printf '#include "%P"\n' >"$work/headers.cpp"
"${CXX:-c++}" -std=c++20 -fsyntax-only -I "$include" "$work/headers.cpp" ||
  fail "an installed header needs a header that was not installed"
cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$work/prefix" \
  >/dev/null || fail "the package was not found or not usable"
cmake --build "$work/build" >/dev/null || fail "the outside program did not build against the package"

mkdir -m 700 "$work/run"
cp "$work/prefix/include/KvLib/KvLang.ch" "$work/run/"
# Its settings and runtime folder are the run's own, not the user's nor another test's.
out=$(cd "$work/run" && XDG_CONFIG_HOME="$work/run" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
  "$work/build/kvlib_consumer") || fail "the outside program failed"
echo "$out"
[ "$(sed -n 1p <<<"$out")" = "caption OK" ] || fail "captions from the installed header: got '$(sed -n 1p <<<"$out")'"
[ "$(sed -n 2p <<<"$out")" = "static 1 120x20" ] || fail "the library's static: got '$(sed -n 2p <<<"$out")'"
# The system pictures come with the library: a box shows its warning icon.
[ "$(sed -n 3p <<<"$out")" = "box icon shown" ] || fail "the message box's icon: got '$(sed -n 3p <<<"$out")'"
echo "installed package: 1 passed, 0 failed"
