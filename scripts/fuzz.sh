#!/usr/bin/env bash
# Fuzzes the readers with libFuzzer.
#   scripts/fuzz.sh                  every target briefly (MIRATOS_FUZZ_SECONDS each, 15 by default);
#                                    ./test.sh runs this
#   scripts/fuzz.sh TARGET SECONDS   one target (route, wave, ...: fuzz/fuzz_TARGET.cpp) for longer
# Builds the targets with clang in build-fuzz (only them and the libraries they link), with address
# and undefined-behaviour checks that stop at the first fault. Each target starts from its seeds in
# fuzz/corpus/TARGET and keeps what it finds in build-fuzz/corpus/TARGET; a crashing input is saved
# as build-fuzz/artifacts/TARGET-crash-... . Exits 1 when any target failed. Skipped without clang.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi

all_targets=()
for source in fuzz/fuzz_*.cpp; do
  name=${source#fuzz/fuzz_}
  all_targets+=("${name%.cpp}")
done

if [ $# -eq 0 ]; then
  targets=("${all_targets[@]}")
  seconds=${MIRATOS_FUZZ_SECONDS:-15}
elif [ $# -eq 2 ] && [ -f "fuzz/fuzz_$1.cpp" ] && [[ $2 =~ ^[1-9][0-9]*$ ]]; then
  targets=("$1")
  seconds=$2
else
  echo "usage: scripts/fuzz.sh [TARGET SECONDS]" >&2
  echo "targets: ${all_targets[*]}" >&2
  exit 2
fi

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DMIRATOS_BUILD_FUZZ=ON -DMIRATOS_BUILD_TESTS=OFF -DMIRATOS_BUILD_BENCH=OFF >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build build-fuzz --target "${build_targets[@]}" -j "${MIRATOS_JOBS:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p build-fuzz/artifacts build-fuzz/logs
summary=()
failed=0
for t in "${targets[@]}"; do
  # Absolute paths: a target may change its working folder.
  corpus=$PWD/build-fuzz/corpus/$t
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512
           -max_len=16384 -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/artifacts/$t-")
  if [ -f "fuzz/$t.dict" ]; then options+=(-dict="$PWD/fuzz/$t.dict"); fi
  log=build-fuzz/logs/$t.log
  echo "== fuzz $t (${seconds} s)"
  status=0
  # The working corpus comes first: libFuzzer adds new inputs there, never to the seeds.
  "build-fuzz/bin/fuzz_$t" "${options[@]}" "$corpus" "$PWD/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  if [ "$status" -ne 0 ]; then
    failed=1
    tail -n 60 "$log"
    summary+=("$(printf '%-16s FAILED (exit %s), log in %s' "$t" "$status" "$log")")
  else
    summary+=("$(printf '%-16s %10s runs %8s exec/s' "$t" "${runs:-?}" "${rate:-?}")")
  fi
done

echo "== fuzz summary (${seconds} s per target)"
printf '%s\n' "${summary[@]}"
exit "$failed"
