#!/usr/bin/env bash
# Runs a test program on a private X server (Xvfb) with the openbox window manager, so that
# window frames, placement, focus, keys and minimising behave as on a desktop.
# Usage: with-openbox.sh PROGRAM [ARGS...]
# The screen is MIRATOS_WM_SCREEN (default 1280x1024x24). Without Xvfb or openbox the program
# still runs, on the offscreen platform, and is told why through MIRATOS_WM_UNAVAILABLE so that
# its tests skip with that reason; with MIRATOS_WM_REQUIRED=1 that is a failure instead.
set -u
program=$1
shift

# Listing the test cases (CTest does, to make one test of each) runs none: no display needed.
for argument in "$@"; do
  if [ "$argument" = --gtest_list_tests ]; then
    export QT_QPA_PLATFORM=offscreen
    exec "$program" "$@"
  fi
done

missing=()
for tool in Xvfb openbox xprop xwininfo xdotool; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ "${#missing[@]}" -ne 0 ]; then
  if [ "${MIRATOS_WM_REQUIRED:-0}" = 1 ]; then
    echo "with-openbox.sh: not installed: ${missing[*]}" >&2
    exit 1
  fi
  export MIRATOS_WM_UNAVAILABLE="not installed: ${missing[*]}"
  export QT_QPA_PLATFORM=offscreen
  exec "$program" "$@"
fi

work=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a free display number itself, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 "${MIRATOS_WM_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
display=$(head -n 1 "$work/display" 2>/dev/null)
if [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

# openbox with its packaged configuration only, never the user's.
export XDG_CONFIG_HOME="$work/config"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=xcb
"$program" "$@"
status=$?
exit "$status"
