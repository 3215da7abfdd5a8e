#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test headless. Then builds the tests
# that start threads with ThreadSanitizer in a second tree (build-tsan; only those
# executables, listed in QUELMAR_TSAN_TESTS of CMakeLists.txt) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELMAR_SANITIZE=ON
cmake --build build-tests
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null QUELMAR_NO_DIALOGS=1
# A test that fails is run once more, and its first failure stays in the log above the summary.
# The sanitizers' own leak check at exit can crash on a loaded machine while it stops the
# threads of the system's graphics driver ("Tracer caught signal 11"), after the test itself
# has passed. A test that fails twice fails the run.
retry=(--repeat until-pass:2)
ctest --test-dir build-tests --output-on-failure -j "$(nproc)" "${retry[@]}"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELMAR_TSAN=ON -DQUELMAR_BENCH=OFF
cmake --build build-tsan --target tsan_tests
# ThreadSanitizer needs the usual address layout: without address randomisation
# where the system lets us turn it off.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
"${no_aslr[@]}" ctest --test-dir build-tsan -L tsan --output-on-failure -j "$(nproc)" "${retry[@]}"
