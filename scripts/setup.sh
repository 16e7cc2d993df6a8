# Sourced by run.sh and test.sh: installs the Debian packages that are missing.
# Non-interactive; apt-get as root, sudo apt-get otherwise.

MIRATOS_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-translations-l10n libgl-dev libqt6svg6 libxcb1-dev
  libsdl2-dev libsndfile1-dev libsamplerate0-dev
  libfluidsynth-dev timgm6mb-soundfont
  libespeak-ng-dev espeak-ng-data libmecab-dev mecab-ipadic-utf8
  libzint-dev libcsv-dev libzip-dev libxcb-damage0-dev libxcb-composite0-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  fonts-dseg fonts-ipafont-gothic fonts-ipafont-mincho
  libgtest-dev libgmock-dev libbenchmark-dev help2man
)
MIRATOS_TEST_PACKAGES=(xvfb xauth openbox xdotool x11-utils clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file lintian)

miratos_missing_packages() {
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      printf '%s\n' "$pkg"
    fi
  done
}

miratos_install_packages() {
  local missing
  mapfile -t missing < <(miratos_missing_packages "$@")
  if [ "${#missing[@]}" -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local apt=(apt-get)
  if [ "$(id -u)" -ne 0 ]; then
    apt=(sudo apt-get)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${apt[@]}" update -q
  "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
}
