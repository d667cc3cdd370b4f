#!/usr/bin/env bash
# Builds the demonstration and starts it in the folder that holds its data files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
cmake --build build --target kvdemo
cd build/run
exec ./kvdemo
