#!/usr/bin/env bash
# Builds the demonstration and starts it in the folder that holds its data files.
set -euo pipefail
# In an empty environment (env -i) no search path is exported; the tools started here need one
# (cmake finds its own files through it).
[ -n "$(printenv PATH)" ] || export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
cmake --build build --target kvdemo
cd build/run
exec ./kvdemo
