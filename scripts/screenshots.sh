#!/usr/bin/env bash
# Makes the README screenshots: each tool, built from this tree, set up over
# a sample chart on a private 1024x768 X server, cropped around the tool.
#   scripts/screenshots.sh [--build DIR] [OUTDIR]
# --build DIR  use the programs of an existing build tree (no build step);
#              without it the release preset is built first.
# OUTDIR       where guideline.png, rangeruler.png, rangeruler-de.png and
#              slopeline.png go
#              (default docs/screenshots).
# The chart is drawn by packaging/demochart; its grid is 50 pixels to 5 units
# with row 70 at 195, so the tools below sit on gridlines and chart features.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build=""
if [[ ${1:-} == --build ]]; then
  build=$(cd "$2" && pwd)
  shift 2
fi
out=${1:-$root/docs/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [[ -z $build ]]; then
  cd "$root"
  scripts/deps.sh test
  cmake --preset release >/dev/null
  cmake --build --preset release --target guideline rangeruler slopeline demochart layoutfacts
  build=$root/build/release
fi
for f in guideline/guideline rangeruler/rangeruler slopeline/slopeline packaging/demochart packaging/layoutfacts; do
  [[ -x $build/$f ]] || { echo "screenshots: $build/$f is missing" >&2; exit 1; }
done

source "$root/scripts/lib/xsession.sh"
trap x_cleanup EXIT

export QT_QPA_PLATFORM=xcb
export QT_ENABLE_HIGHDPI_SCALING=0
# The C locale: value boxes with two decimals and no currency symbol, the
# same on every machine.
export LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY

x_start_server 1024x768
# Where the controls are, from the tools' own layout tables.
eval "$("$build/packaging/layoutfacts" 1024 768)"
"$build/packaging/demochart" show &
x_window_of $! >/dev/null || { echo "screenshots: the chart did not show" >&2; exit 1; }

# Puts the newest tool window at a root position; sets tool_pid, tool_wid.
start_tool() {
  "$build/$1/$1" 2>"$x_scratch/$1.err" &
  tool_pid=$!
  tool_wid=$(x_window_of "$tool_pid") || true
  [[ -n $tool_wid ]] || { echo "screenshots: $1 did not show" >&2; cat "$x_scratch/$1.err" >&2; exit 1; }
}

# Clicks a point given relative to the tool window.
click_in() {
  x_geometry "$tool_wid"
  x_click $((X + $1)) $((Y + $2))
}

# Turns the mouse wheel down n notches over a point relative to the window.
wheel_down_in() {
  x_geometry "$tool_wid"
  xdotool mousemove --sync $((X + $1)) $((Y + $2)) click --repeat "$3" --delay 2 5
}

# Waits (up to 10 s) until the window is the given height: the program has
# taken every wheel notch that resizes it.
wait_for_height() {
  local i
  for ((i = 0; i < 100; i++)); do
    x_geometry "$tool_wid"
    ((HEIGHT == $1)) && return 0
    sleep 0.1
  done
  echo "screenshots: window height $HEIGHT, expected $1" >&2
  exit 1
}

move_to() {
  xdotool windowmove --sync "$tool_wid" "$1" "$2"
}

# Waits for the program to take every event sent so far, then grabs from
# the left screen edge (the chart's value axis) to just past the window.
shoot() {
  local name=$1 margin=20
  sleep 0.5
  x_geometry "$tool_wid"
  local top=$((Y - margin)) right=$((X + WIDTH + margin)) bottom=$((Y + HEIGHT + margin))
  ((top < 0)) && top=0
  ((right > 1024)) && right=1024
  ((bottom > 768)) && bottom=768
  "$build/packaging/demochart" grab 0 "$top" "$right" $((bottom - top)) "$out/$name.png"
  echo "wrote $out/$name.png (${right}x$((bottom - top)))"
}

close_tool() {
  click_in "$1" "$2"
  local rc
  x_wait_exit "$tool_pid" 10
  rc=$x_exit_code
  [[ $rc == 0 ]] || { echo "screenshots: $3 ended with $rc" >&2; exit 1; }
}

# guideline: a red line of weight 2 on the level of the first high (165 at
# row 368), which the series breaks through further right.
start_tool guideline
move_to 330 368
click_in "$guideline_red_x" "$guideline_red_y"       # red swatch
click_in "$guideline_weight_x" "$guideline_weight_y" # Line 1 -> Line 2
shoot guideline
close_tool "$guideline_close_x" "$guideline_close_y" guideline

# rangeruler: top line on 180 (row 220), Lower value on 150 (row 520, a
# ruler height of 300), middle line on the high at row 368. Once in the C
# locale, once under de_DE (symbol after the number, decimal comma).
shoot_rangeruler() {
  start_tool rangeruler
  move_to 120 220
  click_in "$rangeruler_upper_x" "$rangeruler_upper_y"
  xdotool type --delay 20 180
  click_in "$rangeruler_lower_x" "$rangeruler_lower_y"
  xdotool type --delay 20 150
  xdotool key Tab # leave the box: it shows the formatted value
  # Ruler height to 300, one row a notch; then the middle line to row 148.
  wheel_down_in "$rangeruler_height_bar_x" "$rangeruler_bars_y" $((300 - rangeruler_min_height))
  wait_for_height 300
  wheel_down_in "$rangeruler_middle_bar_x" "$rangeruler_bars_y" 148
  shoot "$1"
  close_tool "$rangeruler_close_x" "$rangeruler_close_y" rangeruler
}
shoot_rangeruler rangeruler
LC_ALL=de_DE.UTF-8 shoot_rangeruler rangeruler-de

# slopeline: upwards, along the lows at x 286 and 549 (a rise of 340 rows
# over the line's 684 columns), red, weight 2.
start_tool slopeline
click_in "$slopeline_up_x" "$slopeline_up_y" # Up: the window moves so the strip stays put
move_to 164 314
# In up mode the strip's rows start at slopeline_up_strip_top in the window.
top=$slopeline_up_strip_top
click_in "$slopeline_weight_x" $((top + slopeline_weight_y))         # Line 1 -> Line 2
wheel_down_in "$slopeline_track_x" $((top + slopeline_track_y)) 170 # track bar 0 -> 340, two a notch
click_in "$slopeline_red_x" $((top + slopeline_red_y))              # red swatch
shoot slopeline
close_tool "$slopeline_close_x" $((top + slopeline_close_y)) slopeline
