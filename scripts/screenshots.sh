#!/usr/bin/env bash
# Makes every picture in docs/ (the README shows the same files) from the current sources:
# - the windows of the real program, started on the demo data and settings on a private Xvfb
#   display with openbox, driven by xdotool and photographed from the screen (window_shot):
#   screen-panel.png, screen-control.png, screen-preview.png, panel-board.png, screen-route57.png,
#   voice-dialog.png, screen-paging-1.png and screen-paging-2.png;
# - the display components, rendered by widgets_demo: digits.png, digits-cells.png, stopname.png;
# - the options pages and the built-in panel picture, rendered by the test suites that check them:
#   options-1.png, options-2.png, panel-builtin.png;
# - the sample tickets, drawn by scripts/ticket-pictures.sh: ticket-*.png.
# Run it again after any change that shows; it overwrites the pictures in docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ "${1:-}" != "--inside" ]; then
  source scripts/setup.sh
  miratos_install_packages "${MIRATOS_PACKAGES[@]}" "${MIRATOS_TEST_PACKAGES[@]}"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRATOS_BUILD_TESTS=ON
  cmake --build build --target miratos demo_settings widgets_demo window_shot ticket_picture hy3 test_settings \
    test_panel
  MIRATOS_WM_REQUIRED=1 MIRATOS_WM_SCREEN=1280x800x24 exec scripts/with-openbox.sh "$root/scripts/screenshots.sh" --inside
fi

docs=$root/docs
bin=$root/build/bin
artifacts=$root/build/test-artifacts
work=$(mktemp -d)
board_pid=
cleanup() {
  # The board saves its settings into $work as it ends: wait for it before removing the folder.
  if [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null; then
    wait "$board_pid" 2>/dev/null || true
  fi
  rm -f "$root/build/demo/30.hy3"
  rm -rf "$work"
}
trap cleanup EXIT

# ---- components and pages, drawn offscreen by the programs that check them
QT_QPA_PLATFORM=offscreen "$bin/widgets_demo" --png "$docs" >/dev/null
for suite in test_settings test_panel; do
  (cd "$root/build" && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy "bin/$suite" >/dev/null)
done
for name in options-1 options-2 panel-builtin; do
  cp "$artifacts/$name.png" "$docs/$name.png"
done
QT_QPA_PLATFORM=offscreen scripts/ticket-pictures.sh "$root/build" >/dev/null

# ---- the real program on the demo data
# A copy of the program, so that its settings file (next to it) is the demo's and nobody else's.
mkdir -p "$work/bin"
cp "$bin/miratos" "$work/bin/miratos"
"$bin/demo_settings" "$work/bin/miratos.in4"
# "整理券番号の切り替え表示" on, pages of 5 s (the demo's own routes have 23 numbers or fewer and do
# not page).
cat >"$work/bin/miratos.in4x" <<'JSON'
{"format": "miratos-settings-extra", "version": 1, "texts": {},
 "board": {"zoom": 1, "alwaysOnTop": false, "ticketPaging": true, "ticketPageSeconds": 5}}
JSON
cp "$root/data/demo/miratos.yomi" "$work/bin/miratos.yomi"
(cd "$root/build/demo" && SDL_AUDIODRIVER=dummy exec "$work/bin/miratos") &
board_pid=$!

control=$(xdotool search --sync --name '^集中操作盤$' | head -n 1)
panel=$(xdotool search --sync --name '^ミラトス - 型番' | head -n 1)
sleep 1

# The frame of a window on the screen: X Y WIDTH HEIGHT.
frame_of() {
  local info x y w h l=0 r=0 t=0 b=0 extents
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  if [ -n "$extents" ]; then
    IFS=, read -r l r t b <<<"$extents"
  fi
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

shoot() { # window picture
  # shellcheck disable=SC2046
  "$bin/window_shot" "$2" $(frame_of "$1")
}

# A click on the control panel at a point of its client area, then a pause for what it starts.
click() {
  xdotool mousemove --window "$control" "$1" "$2" click 1
  sleep "${3:-0.4}"
}

# Keypad (in front with the demo settings): 系統 1 区間 1 リセット, then the lamp test.
click 71 130
click 39 102
click 103 130
click 39 102
click 70 156 4.5

# "データ送り": the second stop shows two fares.
click 205 58 1
shoot "$panel" "$docs/panel-board.png"

# Eleven stops more, to 緑ヶ丘.
for _ in $(seq 11); do
  click 205 58 0.8
done
sleep 1
shoot "$panel" "$docs/screen-panel.png"
shoot "$control" "$docs/screen-control.png"

# The preview switch ">>" widens the control panel to the ticket of the stop; the panel is moved
# left so that the whole of it stays on the screen.
click 340 13 1
read -r x y w h < <(frame_of "$control")
xdotool windowmove "$control" $((1280 - w - 20)) "$y"
sleep 1
"$bin/window_shot" "$docs/screen-preview.png"
click 340 13 1

# "調整" of the announcement group: the dialog "音声の調節" with the demo's reading table.
click 202 156 1.5
voice=$(xdotool search --sync --name '^音声の調節$' | head -n 1)
sleep 1
shoot "$voice" "$docs/voice-dialog.png"
xdotool windowactivate --sync "$voice" key Escape
sleep 1

# Route 57 from the sample feed, stepped to its terminal 川崎駅西口: 系統 5 7 区間 1 リセット.
click 71 130
click 71 74
click 39 47
click 103 130
click 39 102
click 70 156 4.5
for _ in $(seq 20); do
  click 205 58 0.6
done
sleep 1
shoot "$panel" "$docs/screen-route57.png"

# Route 30: thirty stops, a ticket number each, so that tickets 24..30 go past the cells. At its
# terminal the board shows tickets 1..23, then after the page time 24..30.
{
  printf '停留所名,整理券番号'
  for k in $(seq 30); do printf ',%s' "$k"; done
  printf '\n'
  s=0
  for name in 中央駅前 本町1丁目 本町3丁目 市役所前 NHK前 寿町3丁目 第2町 県庁通 水道町 交通センター \
    新町 古町 JR上熊本駅 池田1丁目 池田3丁目 清水町 八景水谷 亀井 楡木 須屋 \
    合志市役所 竹迫 御代志 黒石 上庄 豊岡 竹迫城跡公園 野々島 栄 ミラトス台; do
    s=$((s + 1))
    printf '%s,%s' "$name" "$s"
    for k in $(seq 30); do
      if [ "$k" -le "$s" ]; then printf ',%s' $((180 + 20 * ((s - k) / 2))); else printf ',0'; fi
    done
    printf '\n'
  done
} >"$work/30.csv"
"$bin/hy3" import "$work/30.csv" -o "$root/build/demo/30.hy3" >/dev/null
# 系統 3 0 区間 1 リセット, then 29 steps to ミラトス台.
click 71 130
click 103 102
click 39 130
click 103 130
click 39 102
click 70 156 4.5
for _ in $(seq 29); do
  click 205 58 0.5
done
# Page 1 (tickets 1..23) now, page 2 (24..30) once the page time is over.
shoot "$panel" "$docs/screen-paging-1.png"
sleep 5.5
shoot "$panel" "$docs/screen-paging-2.png"

echo "pictures written to $docs"
