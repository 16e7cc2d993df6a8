#!/bin/sh
# Draws the sample ticket plug-ins into docs/ticket-<name>.png (the pictures in the README and in
# docs/ticket-plugin.md). Usage: scripts/ticket-pictures.sh [BUILD_DIR]  (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target ticket_picture >/dev/null
for plugin in "$root"/data/demo/plugins/*.4SP; do
    name=$(basename "$plugin" .4SP | tr '[:upper:]' '[:lower:]')
    "$build/bin/ticket_picture" "$plugin" "$root/docs/ticket-$name.png"
    echo "docs/ticket-$name.png"
done
