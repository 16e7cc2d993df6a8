#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a scratch root and checks the
# tree: the programs, the demo data, the plug-ins and the sounds, the desktop entry, icons and
# metainfo (validated), the copyright file, changelog and manual pages; that lintian reports no
# error on the package; and that the unpacked program answers --version and --help and starts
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
  usr/share/doc/miratos/copyright usr/share/doc/miratos/changelog.gz
  usr/share/man/man1/miratos.1.gz usr/share/man/man1/hy3.1.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "missing $f"
done
# Nothing else: no test programs, tools for the build or build-tree files.
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "unexpected files: $(comm -23 <(echo "$actual") <(echo "$wanted") | tr '\n' ' ')"
[ -x "$root/usr/bin/miratos" ] && [ -x "$root/usr/bin/hy3" ] || fail "programs not executable"
cmp -s "$root/usr/share/miratos/1.hy3" "$build/demo-made/1.hy3" || fail "1.hy3 differs from the build's"

desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$scratch/as.log" ||
  { cat "$scratch/as.log"; fail "metainfo not valid"; }
grep -q "^Icon=$app_id\$" "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry names another icon"
for size in 16 22 24 32 48 64 128 256; do
  file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size} px icon is not a ${size} x ${size} PNG"
done
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "metainfo names no project licence"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/miratos/copyright" || fail "copyright is not machine-readable"
for page in miratos hy3; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g' | grep -q -- '--version' ||
    fail "manual page of $page lacks --version"
done
[ -n "$(dpkg-deb -f "$deb" Description | sed -n '2p')" ] || fail "the package has no extended description"

# lintian: no error (warnings, such as the code page 932 announcement files, are allowed).
lintian_args=(--fail-on error)
[ "$(id -u)" -eq 0 ] && lintian_args+=(--allow-root)
lintian "${lintian_args[@]}" "$deb" >"$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log"; fail "lintian reports an error"; }
sed 's/^/lintian: /' "$scratch/lintian.log"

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
# The user's own route folder: made by the import, which says where it wrote.
out=$(cd "$scratch" && HOME="$home" XDG_DATA_HOME="$home/data" "$root/usr/bin/hy3" gtfs import \
  "$source_dir/data/gtfs/kawasaki-sample" --route 21000-0 --pattern 1 --number 58 --user-routes 2>/dev/null) ||
  fail "hy3 gtfs import --user-routes failed"
[ "$out" = "$home/data/miratos/routes" ] && [ -f "$home/data/miratos/routes/58.hy3" ] &&
  [ -f "$home/data/miratos/routes/58tp.csv" ] || fail "hy3 --user-routes wrote elsewhere: $out"
status=0
HOME="$home" XDG_CONFIG_HOME="$home/config" timeout 4 "$root/usr/bin/miratos" >"$scratch/run.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$scratch/run.log"; fail "the installed program ended early (status $status)"; }
echo "package check passed"
