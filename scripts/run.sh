#!/usr/bin/env bash
# Builds and launches one tool: scripts/run.sh [guideline|rangeruler|slopeline]
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-guideline}
case "$tool" in
  guideline|rangeruler|slopeline) ;;
  *) echo "usage: $0 [guideline|rangeruler|slopeline]" >&2; exit 2 ;;
esac
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target "$tool"
exec "build/release/$tool/$tool"
