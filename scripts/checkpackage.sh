#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it with apt,
# starts each installed program on a fresh X server and closes it with its own
# close button, then removes the package again.
#   scripts/checkpackage.sh                 all of it
#   scripts/checkpackage.sh DEB FACTS       installs and runs a package built
#       elsewhere (one package serves Debian 12 and 13: the Debian 13 lane runs
#       the one built on Debian 12), with the tools' start places and close
#       buttons in FACTS, as `packaging/layoutfacts 1024 768` of its build wrote them
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/xsession.sh

if (($# == 2)); then
  deb=$(realpath "$1") # apt-get takes a path only with a slash
  facts=$2
  scripts/deps.sh test
else
  deb=$(scripts/package.sh | tail -n1)
  facts=${deb%.deb}.layoutfacts
  build/package/packaging/layoutfacts 1024 768 >"$facts"
  echo "== lintian $(basename "$deb") =="
  # Errors fail the check; warnings and notes are shown.
  lintian_rc=0
  lintian --display-info --fail-on error "$deb" >"$x_scratch/lintian.txt" 2>&1 || lintian_rc=$?
  grep -v '^running with root privileges' "$x_scratch/lintian.txt" || true
  if ((lintian_rc)); then
    echo "lintian failed ($lintian_rc)" >&2
    exit 1
  fi
fi
echo "== on $(. /etc/os-release && echo "$PRETTY_NAME") =="

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}
remove_package() {
  x_cleanup
  as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq overlaytools >/dev/null || true
}
trap remove_package EXIT

echo "== apt-get install $(basename "$deb") =="
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# tool, first position on a 1024x768 screen, close button relative to it,
# from the tools' own layout tables in the package's build tree.
eval "$(cat "$facts")"
checks=(
  "guideline $guideline_start_x $guideline_start_y $guideline_close_x $guideline_close_y"
  "rangeruler $rangeruler_start_x $rangeruler_start_y $rangeruler_close_x $rangeruler_close_y"
  "slopeline $slopeline_start_x $slopeline_start_y $slopeline_close_x $slopeline_close_y"
)
for entry in "${checks[@]}"; do
  read -r tool left top close_x close_y <<<"$entry"
  program=/usr/bin/$tool
  desktop=/usr/share/applications/org.overlaytools.$tool.desktop
  [[ -x $program ]] || { fail "$program is not installed"; continue; }

  x_start_server 1024x768
  # As a launcher starts it: no arguments, no platform chosen.
  env -u QT_QPA_PLATFORM "$program" 2>"$x_scratch/$tool.err" &
  pid=$!
  wid=$(x_window_of "$pid") || true
  if [[ -z $wid ]]; then
    fail "$tool: no window appeared"; cat "$x_scratch/$tool.err" >&2
    x_stop_server; continue
  fi
  x_geometry "$wid"
  [[ $X == "$left" && $Y == "$top" ]] || fail "$tool: window at $X,$Y, expected $left,$top"

  # The launcher's StartupWMClass must name the window's WM_CLASS, or docks
  # show the running tool apart from its launcher.
  wm_class=$(xprop -id "$wid" WM_CLASS | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)"/\2/p')
  startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  [[ $wm_class == "$startup_class" ]] ||
    fail "$tool: WM_CLASS class '$wm_class', launcher says '$startup_class'"

  x_click $((X + close_x)) $((Y + close_y))
  x_wait_exit "$pid" 10
  rc=$x_exit_code
  if [[ $rc == 0 ]]; then
    echo "ok: $tool closed by its close button, exit code 0"
  else
    fail "$tool: exit code $rc after the close button (expected 0)"
    cat "$x_scratch/$tool.err" >&2
  fi
  x_stop_server
done

# Without a display: exit code 1 and one line on standard error.
rc=0
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/guideline 2>&1 >/dev/null) || rc=$?
if [[ $rc == 1 && $(wc -l <<<"$err") == 1 && -n $err ]]; then
  echo "ok: without a display: exit code 1, '$err'"
else
  fail "without a display: exit code $rc, stderr '$err'"
fi

if ((failures)); then
  echo "package check: $failures failure(s)" >&2
  exit 1
fi
echo "package check: installed programs start and close cleanly"
