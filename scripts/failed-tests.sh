#!/usr/bin/env bash
# failed-tests.sh BUILD_DIR: names the tests of the last ctest run in BUILD_DIR
# that failed, each with the end of what it printed, so the end of a long log
# says what went wrong.
set -uo pipefail
dir=$1
failed="$dir/Testing/Temporary/LastTestsFailed.log"
log="$dir/Testing/Temporary/LastTest.log"
[ -s "$failed" ] || exit 0
while IFS= read -r line; do
  name=${line#*:}
  printf -- '--- %s: %s\n' "$(basename "$dir")" "$name"
  [ -f "$log" ] || continue
  # The block of one test runs from its "Testing:" line to its "end time" line.
  awk -v n="$name" '
    $0 ~ /^[0-9]+\/[0-9]+ Testing: / { inside = (substr($0, index($0, "Testing: ") + 9) == n) }
    inside { print }
    inside && index($0, "\"" n "\" end time") == 1 { inside = 0 }
  ' "$log" | tail -n 40
done <"$failed"
