#!/usr/bin/env bash
# Checks that every tracked C++ source and header is formatted as .clang-format says, without
# changing any file. Exits 1 and names the files that differ; `cmake --build build --target format`
# (or clang-format -i --style=file FILE) fixes them. ./test.sh runs this after the build.
# CLANG_FORMAT picks the program (default clang-format; the layout is that of Debian 12's version 14).
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "check-format: $clang_format not found (scripts/setup.sh installs clang-format)" >&2
  exit 1
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.cxx' '*.hxx')
if [ "${#files[@]}" -eq 0 ]; then
  echo "check-format: no tracked C++ files (not a git checkout?)" >&2
  exit 1
fi

# One clang-format per file, several at once; a file that differs is named on stdout.
mapfile -t drifted < <(
  printf '%s\0' "${files[@]}" |
    xargs -0 -n 1 -P "$(nproc)" sh -c \
      '"$0" --dry-run -Werror --style=file "$1" >/dev/null 2>&1 || printf "%s\n" "$1"' "$clang_format" |
    sort
)

if [ "${#drifted[@]}" -ne 0 ]; then
  echo "check-format: ${#drifted[@]} of ${#files[@]} files are not formatted ($("$clang_format" --version)):"
  for f in "${drifted[@]}"; do
    echo "== $f"
    "$clang_format" --dry-run --style=file "$f" 2>&1 | head -n 12 || true
  done
  echo "check-format: fix with: cmake --build build --target format"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
