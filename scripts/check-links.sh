#!/usr/bin/env bash
# Checks that each library of ours links exactly the libraries of ours whose headers it includes:
# it fails when a library links one of them and includes none of its headers, or includes a
# header of one that it does not link itself (seeing it only through another library's links).
#
# Usage: scripts/check-links.sh [BUILD_DIR]   (default: build; ./test.sh runs it after the build)
#
# Nothing here names a library. Configuring writes BUILD_DIR/links/<library>.txt for every library
# made by miratos_subsystem (cmake/Warnings.cmake): its sources and what it links. A header
# "<folder>/<name>.h" belongs to the library that has it among its sources; an include of it,
# "#include "<folder>/<name>.h"", in another library's source is a use of that library. Links to
# anything without a manifest (Qt, pkg-config packages, interface libraries) are not judged.
set -euo pipefail

build=${1:-build}
dir=$build/links
if [ ! -d "$dir" ]; then
  echo "check-links: $dir not found (configure $build first)" >&2
  exit 1
fi
shopt -s nullglob
manifests=("$dir"/*.txt)
if [ "${#manifests[@]}" -eq 0 ]; then
  echo "check-links: no library manifests in $dir" >&2
  exit 1
fi

declare -A owner   # "<folder>/<header>" -> library
declare -A files   # library -> its sources under the source tree, one per line
declare -A linked  # library -> " dep1 dep2 ... "
declare -A known   # library -> 1
libs=()
problems=0
problem() {
  echo "check-links: $*"
  problems=$((problems + 1))
}

for manifest in "${manifests[@]}"; do
  lib=$(basename "$manifest" .txt)
  libs+=("$lib")
  known[$lib]=1
  root=
  binary=
  files[$lib]=
  linked[$lib]=" "
  while read -r kind value; do
    case $kind in
      root) root=$value ;;
      binary) binary=$value ;;
      source)
        # Generated sources (moc) live in the build tree; only our own files are read.
        [ -n "$root" ] && [[ $value == "$root"/* ]] || continue
        [ -z "$binary" ] || [[ $value != "$binary"/* ]] || continue
        files[$lib]+="$value"$'\n'
        if [[ $value == *.h ]]; then
          key="$(basename "$(dirname "$value")")/$(basename "$value")"
          if [ -n "${owner[$key]:-}" ] && [ "${owner[$key]}" != "$lib" ]; then
            problem "$key is a header of both ${owner[$key]} and $lib"
          fi
          owner[$key]=$lib
        fi
        ;;
      link) [ -n "$value" ] && linked[$lib]+="$value " ;;
    esac
  done <"$manifest"
done

for lib in "${libs[@]}"; do
  declare -A used=()
  mapfile -t sources < <(printf '%s' "${files[$lib]}")
  if [ "${#sources[@]}" -eq 0 ]; then
    problem "$lib has no sources under the source tree"
    continue
  fi
  # "path:#include "folder/name.h"" for every include of a header with a folder.
  while IFS= read -r hit; do
    file=${hit%%:*}
    header=${hit#*\"}
    header=${header%\"*}
    dep=${owner[$header]:-}
    [ -n "$dep" ] && [ "$dep" != "$lib" ] || continue
    used[$dep]=1
    if [[ ${linked[$lib]} != *" $dep "* ]]; then
      problem "$lib includes $header (of $dep) in ${file#"$root"/} but does not link $dep"
    fi
  done < <(grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' "${sources[@]}" || true)
  for dep in ${linked[$lib]}; do
    [ -n "${known[$dep]:-}" ] && [ "$dep" != "$lib" ] || continue
    if [ -z "${used[$dep]:-}" ]; then
      problem "$lib links $dep but includes none of its headers"
    fi
  done
  unset used
done

if [ "$problems" -ne 0 ]; then
  echo "check-links: $problems problem(s); a library's DEPS (its CMakeLists.txt) should list exactly the libraries it includes"
  exit 1
fi
echo "check-links: ${#libs[@]} libraries link what they include"
