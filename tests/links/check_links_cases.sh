#!/usr/bin/env bash
# Runs scripts/check-links.sh on made-up trees of three libraries (lib_a, lib_b, lib_c) and checks
# that it accepts the tree whose links match its includes and refuses each kind of mismatch,
# naming the library and the link.
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# tree NAME B_LINKS B_INCLUDE...: lib_b's links and the headers its source includes.
tree() {
  local name=$1 links=$2
  shift 2
  local root=$work/$name
  mkdir -p "$root/src/a" "$root/src/b" "$root/src/c" "$root/build/links"
  echo '#pragma once' >"$root/src/a/A.h"
  echo '#pragma once' >"$root/src/c/C.h"
  printf '#include "b/B.h"\n' >"$root/src/b/B.cpp"
  echo '#pragma once' >"$root/src/b/B.h"
  for header in "$@"; do printf '#include "%s"\n' "$header" >>"$root/src/b/B.cpp"; done
  for lib in a c; do
    local up=${lib^^}
    printf 'root %s\nbinary %s\nsource %s\nsource %s\nlink Qt6::Core\n' "$root" "$root/build" \
      "$root/src/$lib/$up.h" "$root/build/src/$lib/moc_$up.cpp" >"$root/build/links/lib_$lib.txt"
  done
  {
    printf 'root %s\nbinary %s\nsource %s\nsource %s\n' "$root" "$root/build" "$root/src/b/B.cpp" "$root/src/b/B.h"
    for l in $links; do printf 'link %s\n' "$l"; done
  } >"$root/build/links/lib_b.txt"
  echo "$root/build"
}

# expect NAME STATUS TEXT B_LINKS B_INCLUDE...
expect() {
  local name=$1 status=$2 text=$3 links=$4
  shift 4
  local build out got
  build=$(tree "$name" "$links" "$@")
  out=$("$check" "$build" 2>&1)
  got=$?
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: status $got (expected $status), output:"
    echo "$out"
    failed=1
  else
    echo "ok   $name"
  fi
}

expect matching 0 "3 libraries link what they include" "lib_a Qt6::Widgets" "a/A.h" "QWidget/QWidget"
expect extra-link 1 "lib_b links lib_c but includes none of its headers" "lib_a lib_c" "a/A.h"
expect missing-link 1 "lib_b includes c/C.h (of lib_c) in src/b/B.cpp but does not link lib_c" "lib_a" "a/A.h" "c/C.h"
expect nothing-included 1 "lib_b links lib_a but includes none" "lib_a" "b/B.h"
# An include of a header that no library has (a system or generated header) is not a use.
expect unknown-header 0 "3 libraries link what they include" "lib_a" "a/A.h" "c/Missing.h" "gtest/gtest.h"

mkdir -p "$work/empty/links"
if "$check" "$work/empty" >/dev/null 2>&1; then
  echo "FAIL empty: a build without manifests passed"
  failed=1
else
  echo "ok   empty"
fi
exit "$failed"
