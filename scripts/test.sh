#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELMAR_SANITIZE=ON
cmake --build build-tests
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null QUELMAR_NO_DIALOGS=1
ctest --test-dir build-tests --output-on-failure -j "$(nproc)"
