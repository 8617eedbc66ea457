#!/usr/bin/env bash
# Makes the README's high-DPI screenshot: rangeruler at 100 % above
# rangeruler at 200 %, over the sample chart, on a private 2048x1536 X server
# whose X resources say Xft.dpi 192 (as xrdb leaves them on a 200 % desktop).
# The upper copy pins its scale to 1 with QT_ENABLE_HIGHDPI_SCALING=0.
#   scripts/screenshot-hidpi.sh BUILD_DIR [OUT.png]
# BUILD_DIR holds rangeruler/rangeruler and packaging/demochart (e.g.
# build/release after scripts/screenshots.sh, or build/ci).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=${2:-$root/docs/screenshots/rangeruler-200.png}

scratch=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# -noreset: the resources set below must outlive the client that sets them.
Xvfb -displayfd 5 -screen 0 2048x1536x24 -noreset -nolisten tcp 5>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
for ((i = 0; i < 100; i++)); do [[ -s $scratch/display ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"

window_of() {
  local wid
  for ((i = 0; i < 100; i++)); do
    wid=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | tail -n1) && [[ -n $wid ]] && { echo "$wid"; return; }
    sleep 0.1
  done
  echo "screenshot-hidpi: no window of pid $1" >&2
  exit 1
}

"$build/packaging/demochart" show &
pids+=($!)
window_of $! >/dev/null
QT_ENABLE_HIGHDPI_SCALING=0 "$build/rangeruler/rangeruler" 2>/dev/null &
pids+=($!)
xdotool windowmove --sync "$(window_of $!)" 90 70
"$build/rangeruler/rangeruler" 2>/dev/null &
pids+=($!)
xdotool windowmove --sync "$(window_of $!)" 90 300
sleep 1
"$build/packaging/demochart" grab 70 50 560 650 "$out"
echo "wrote $out"
