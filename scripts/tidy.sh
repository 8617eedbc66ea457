#!/usr/bin/env bash
# clang-tidy over the project's own code: every source file of the ci build
# (build/ci/compile_commands.json) and of the fuzz targets, which only the
# fuzz preset builds (with clang), and every header they include, at any
# depth, in the folders that .clang-tidy's HeaderFilterRegex names, with the
# checks of .clang-tidy. Those folders are written there only; here they are
# anchored at this checkout, so that neither the build tree (generated moc
# and protocol code) nor a header from outside the checkout is analysed.
# Any finding fails the run (WarningsAsErrors in .clang-tidy).
#   scripts/tidy.sh [JOBS]   after: cmake --preset ci && cmake --build --preset ci
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}

# "overlayframe|guideline|...": the alternatives of the group in
# HeaderFilterRegex: '/(overlayframe|guideline|...)/...'.
folders=$(sed -nE "s#^HeaderFilterRegex: *'/\(([A-Za-z0-9_|-]+)\)/.*#\1#p" .clang-tidy)
if [[ -z $folders ]]; then
  echo "$0: no folder list found in .clang-tidy's HeaderFilterRegex" >&2
  exit 2
fi
if [[ ! -f build/ci/compile_commands.json ]]; then
  echo "$0: no build/ci/compile_commands.json: cmake --preset ci && cmake --build --preset ci" >&2
  exit 2
fi
# The fuzz targets need no generated code: their compile commands are enough.
if [[ ! -f build/fuzz/compile_commands.json ]]; then
  cmake --preset fuzz >/dev/null
fi
# The checkout's path as a regular expression: its characters literally.
root=$(printf '%s' "$PWD" | sed -E 's/[][\\.*^$+?(){}|]/\\&/g')

# analyse BUILD_DIR SOURCES: the sources of BUILD_DIR's compile commands that
# SOURCES matches. For each file run-clang-tidy echoes the command and counts
# the warnings it suppressed there; only what it finds is shown.
analyse() {
  run-clang-tidy -p "$1" -quiet -j "$jobs" -header-filter "^$root/($folders)/(.+/)?[^/]+\.h$" "$2" 2>&1 |
    sed -E 's/\x1b\[[0-9;]*m//g' |
    { grep -Ev '^(clang-tidy(-[0-9]+)? .*-p=|[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$)' || true; }
}

status=0
analyse build/ci "^$root/($folders)/" || status=1
analyse build/fuzz "^$root/tests/fuzz/" || status=1
exit $status
