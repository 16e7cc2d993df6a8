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
stop_servers() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  wm_pid=
  xvfb_pid=
}
cleanup() {
  stop_servers
  rm -rf "$work"
}
trap cleanup EXIT

wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Starts Xvfb and openbox on it; false, with the reason in $work/why, when either does not come up.
start_servers() {
  rm -f "$work/display"
  # -displayfd picks a free display number itself, so parallel runs never collide.
  Xvfb -displayfd 3 -screen 0 "${MIRATOS_WM_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  local display
  display=$(head -n 1 "$work/display" 2>/dev/null)
  if [ -z "$display" ]; then
    { echo "Xvfb did not start:"; cat "$work/xvfb.log"; } >"$work/why"
    return 1
  fi
  export DISPLAY=":$display"

  # openbox with its packaged configuration only, never the user's.
  export XDG_CONFIG_HOME="$work/config"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 200); do
    wm_running && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  wm_running && return 0
  { echo "openbox did not start on $DISPLAY:"; cat "$work/openbox.log"; echo "Xvfb:"; cat "$work/xvfb.log"; } >"$work/why"
  return 1
}

# Under load, with other X servers starting and stopping beside this one, a start now and then
# fails (the server goes away before the window manager connects): try again with fresh servers.
started=0
for attempt in 1 2 3; do
  if start_servers; then
    started=1
    break
  fi
  echo "with-openbox.sh: attempt $attempt: $(cat "$work/why")" >&2
  stop_servers
done
[ "$started" = 1 ] || exit 1

export QT_QPA_PLATFORM=xcb
"$program" "$@"
status=$?
exit "$status"
