#!/usr/bin/env bash
# Runs every fuzz target long, half the cores at once (their output in
# build-fuzz/<target>.log), growing the corpora that the short CI runs start from.
#   fuzz/long.sh [SECONDS] [TARGET...]   SECONDS for each target, default 3600
set -euo pipefail
export FUZZ_JOBS="${FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}"
seconds="${1:-3600}"
[ $# -gt 0 ] && shift
exec bash "$(dirname "${BASH_SOURCE[0]}")/run.sh" "$seconds" "$@"
