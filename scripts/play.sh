#!/usr/bin/env bash
# Installs what is missing, builds the game and its Resources folder, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELMAR_TESTS=OFF -DQUELMAR_BENCH=OFF
cmake --build build
# The game takes the Resources folder of the directory that is current when it starts.
cd build
exec ./nonogram "$@"
