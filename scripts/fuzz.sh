#!/usr/bin/env bash
# Fuzzes the resource readers (packed files, zip entries, the XML getter) with clang's libFuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer, starting from the seed corpora that the
# resource tests make.
#
#   scripts/fuzz.sh [seconds per target, default 180] [target ...]
#   targets: packed_file zip_entry xml_getter (all by default)
#
# Inputs that make a target fail are written to build-fuzz/run/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(packed_file zip_entry xml_getter)
fi

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DQUELMAR_SANITIZE=ON -DQUELMAR_BENCH=OFF >/dev/null
cmake --build "$build" --target quelmar_engine test_engine_resources

run="$PWD/$build/run"
rm -rf "$run"
mkdir -p "$run"
# The seed corpora, one folder per target.
QUELMAR_FUZZ_SEEDS="$run/seeds" "$build/test_engine_resources" --gtest_filter='FuzzSeeds.*' >/dev/null

libs=$(pkg-config --libs minizip lzo2 zlib sdl2 epoxy openal vorbisfile)
for target in "${targets[@]}"; do
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer \
    -I. -Itests "tests/fuzz/${target}_fuzz.cpp" tests/engine/resources/fuzz_targets.cpp \
    "$build/libquelmar_engine.a" -lpugixml $libs -lpthread -o "$build/${target}_fuzz"
  mkdir -p "$run/$target/corpus"
  cp "$run/seeds/$target"/* "$run/$target/corpus/"
  # The targets write their input under ./Resources of the folder they run in and make it the
  # working directory, so every path given to the fuzzer is absolute.
  (cd "$run/$target" && "$run/../${target}_fuzz" -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$run/$target/" "$run/$target/corpus")
done
echo "No faults found in ${targets[*]} (${seconds} s each)."
