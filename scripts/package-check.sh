#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a scratch root and checks the
# tree: the programs, the demo data, the plug-ins and the sounds, the desktop entry, icon and
# metainfo (validated), and that the unpacked program answers --version and --help and starts
# offscreen on its installed data.  Usage: scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
source_dir=$PWD
version=$(sed -n 's/^#define MIRATOS_VERSION "\(.*\)"$/\1/p' "$build/generated/MiratosVersion.h")
app_id=$(sed -n 's/^#define MIRATOS_APP_ID "\(.*\)"$/\1/p' "$build/generated/MiratosVersion.h")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log") || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/miratos_*.deb)
echo "package: $(basename "$deb")"

fail() { echo "package check: $*" >&2; exit 1; }

# The package's dependencies name the Qt, sound and speech libraries and the run-time data.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libsdl2 libespeak-ng1 libmecab2 fonts-dseg fonts-ipafont-gothic qt6-qpa-plugins libqt6svg6; do
  grep -q "$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
expected=(
  usr/bin/miratos usr/bin/hy3
  usr/share/miratos/1.hy3 usr/share/miratos/1tp.csv usr/share/miratos/57.hy3 usr/share/miratos/57tp.csv
  usr/share/miratos/LICENSE.kawasaki-sample usr/share/miratos/miratos.yomi
  usr/share/miratos/plugins/Classic.4SP usr/share/miratos/plugins/Minimal.4SP
  usr/share/miratos/plugins/Nw7Barcode.4SP
  usr/share/miratos/sounds/chime_route.wav usr/share/miratos/sounds/chime_step.wav
  usr/share/miratos/sounds/click.wav usr/share/miratos/sounds/melody.mid
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg" usr/share/doc/miratos/README.md
)
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "missing $f"
done
# Nothing else: no test programs, tools for the build or build-tree files.
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "unexpected files: $(comm -23 <(echo "$actual") <(echo "$wanted") | tr '\n' ' ')"
[ -x "$root/usr/bin/miratos" ] && [ -x "$root/usr/bin/hy3" ] || fail "programs not executable"
cmp -s "$root/usr/share/miratos/1.hy3" "$build/demo/1.hy3" || fail "1.hy3 differs from the build's"

desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$scratch/as.log" ||
  { cat "$scratch/as.log"; fail "metainfo not valid"; }
grep -q "^Icon=$app_id\$" "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry names another icon"

# The unpacked programs run: version and help without any window system.
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/miratos" --version)
[ "$out" = "miratos $version" ] || fail "miratos --version says '$out'"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/miratos" --help | grep -q -- '--version' || fail "miratos --help"
out=$("$root/usr/bin/hy3" --version)
[ "$out" = "hy3 $version" ] || fail "hy3 --version says '$out'"
"$root/usr/bin/hy3" check "$root/usr/share/miratos/1.hy3" >/dev/null || fail "hy3 check on the installed route"

# A first start offscreen with an empty configuration: the board comes up and keeps running until
# it is stopped.
home="$scratch/home"
mkdir -p "$home"
status=0
HOME="$home" XDG_CONFIG_HOME="$home/config" timeout 4 "$root/usr/bin/miratos" >"$scratch/run.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$scratch/run.log"; fail "the installed program ended early (status $status)"; }
echo "package check passed"
