#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build with warnings
# as errors, once under AddressSanitizer and UndefinedBehaviorSanitizer; then fuzzes every reader
# briefly (scripts/fuzz.sh: 15 s per target, MIRATOS_FUZZ_SECONDS to change it). A source that
# .clang-format would change (scripts/check-format.sh) fails the run too, after the tests.
# Each build is configured with its tests on, whatever its cache held before (./run.sh configures
# build/ without them), and a test step that finds no test fails.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
miratos_install_packages "${MIRATOS_PACKAGES[@]}" "${MIRATOS_TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy
# The window-manager cases fail instead of skipping when Xvfb or openbox cannot be used.
export MIRATOS_WM_REQUIRED=1

echo "== build (warnings as errors)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRATOS_WERROR=ON \
  -DMIRATOS_BUILD_TESTS=ON -DMIRATOS_BUILD_BENCH=ON -DMIRATOS_SANITIZE=OFF
cmake --build build -j "$jobs"
echo "== links (each library links exactly the libraries whose headers it includes)"
scripts/check-links.sh build
echo "== formatting"
formatted=1
scripts/check-format.sh || formatted=0
echo "== tests"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
echo "== package (install tree, desktop entry, metainfo, the unpacked program)"
scripts/package-check.sh build

echo "== build (address and undefined-behaviour sanitizers)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRATOS_SANITIZE=ON -DMIRATOS_BUILD_BENCH=OFF \
  -DMIRATOS_BUILD_TESTS=ON -DMIRATOS_WERROR=OFF
cmake --build build-asan -j "$jobs"
echo "== tests under sanitizers"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzzing"
  scripts/fuzz.sh
fi
if [ "$formatted" -ne 1 ]; then
  echo "All tests passed, but the formatting check failed (see \"== formatting\" above)."
  exit 1
fi
echo "All tests passed."
