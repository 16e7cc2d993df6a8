#!/usr/bin/env bash
# Installs what is missing, builds, and starts the board on the bundled demo data.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
miratos_install_packages "${MIRATOS_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRATOS_BUILD_TESTS=OFF -DMIRATOS_BUILD_BENCH=OFF
cmake --build build

# A first run gets the demo's settings: the chimes, the announcement sounds, the "次は" prefix and a
# ticket plug-in. The settings file lives next to the program; an existing one is never touched.
if [ ! -e build/bin/miratos.in4 ]; then
  build/bin/demo_settings build/bin/miratos.in4 || echo "demo settings not written; starting with defaults"
fi

# The demo's reading table (words the dictionary reads otherwise), next to the program like the
# settings; a table the user has edited is never replaced.
if [ ! -e build/bin/miratos.yomi ]; then
  cp data/demo/miratos.yomi build/bin/miratos.yomi
fi

# The demo route 1.hy3 lies in build/demo, so the default (empty) route folder finds it.
cd build/demo
exec ../bin/miratos "$@"
