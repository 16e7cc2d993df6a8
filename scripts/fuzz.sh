#!/usr/bin/env bash
# Builds the ticket plug-in reader's libFuzzer target with clang in build-fuzz and runs it on a seed
# corpus made from the sample plug-ins (MIRATOS_FUZZ_SECONDS, 30 by default). Skipped without clang++.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
seconds=${MIRATOS_FUZZ_SECONDS:-30}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DMIRATOS_BUILD_FUZZ=ON -DMIRATOS_BUILD_TESTS=OFF -DMIRATOS_BUILD_BENCH=OFF
cmake --build build-fuzz --target fuzz_plugin -j "$(nproc)"

seeds=build-fuzz/fuzz-seeds
corpus=build-fuzz/fuzz-corpus
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus"
cp data/demo/plugins/*.4SP "$seeds"/

export QT_QPA_PLATFORM=offscreen
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
  build-fuzz/bin/fuzz_plugin -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/plugin.dict -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" "$seeds"
