#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, each on its own private
# Xvfb, then prints one table of the figures against their targets.
#
#   bench/run.sh [--no-build]
#
# Environment: BENCH_JOBS (build jobs, default 2), STARTUP_ROUNDS (default
# 10), LATENCY_ROUNDS (default 15), DRAGRATE_ROUNDS (default 3), KWIN_STARTUP_ROUNDS
# (default 7).
#
# A MISS is reported, not turned into a failure: timings on a shared machine
# vary, and a person should look at them. The exit code is 0 unless the build
# fails or a benchmark program cannot run at all.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
cd "$root"

if [[ "${1:-}" != --no-build ]]; then
  cmake --preset release -DOVERLAY_BUILD_BENCH=ON
  targets=(bench_outline bench_startup bench_latency bench_shaperefresh)
  # The drag under mutter and the nudge under KWin need the compositor tests'
  # harnesses, configured only where their libraries are (scripts/deps.sh test).
  for optional in bench_dragrate bench_kwin_nudge bench_kwin_startup; do
    if ninja -C build/release -t targets all | grep -q "^$optional:"; then
      targets+=("$optional")
    fi
  done
  cmake --build --preset release --parallel "${BENCH_JOBS:-2}" --target "${targets[@]}"
fi

bin="$root/build/release/bench"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

broken=()
run() {
  local name=$1
  shift
  if ! "$bin/$name" "$@" | tee -a "$log"; then
    broken+=("$name")
  fi
}

# Outline rebuilds first, on a quiet machine; start-up last, since its
# figures depend on the page cache the others warm.
run bench_outline
run bench_shaperefresh
run bench_latency "${LATENCY_ROUNDS:-15}"
if [[ -x "$bin/bench_dragrate" ]]; then
  run bench_dragrate "${DRAGRATE_ROUNDS:-3}"
fi
if [[ -x "$bin/bench_kwin_nudge" ]]; then
  run bench_kwin_nudge "${KWIN_NUDGE_ROUNDS:-20}"
fi
if [[ -x "$bin/bench_kwin_startup" ]]; then
  run bench_kwin_startup "${KWIN_STARTUP_ROUNDS:-7}"
fi
run bench_startup "${STARTUP_ROUNDS:-10}"

echo
echo "== Summary =="
awk -F'|' '
  $1 == "SUMMARY" || $1 == "INFO" {
    n++
    bench[n] = $2; measure[n] = $3; value[n] = $4
    if ($1 == "SUMMARY") { target[n] = $5; result[n] = $6 } else { target[n] = "-"; result[n] = "" }
    if (length($2) > wb) wb = length($2)
    if (length($3) > wm) wm = length($3)
    if (length(value[n]) > wv) wv = length(value[n])
    if (length(target[n]) > wt) wt = length(target[n])
    if (result[n] == "PASS") pass++
    if (result[n] == "MISS") miss++
  }
  END {
    fmt = "%-" wb "s  %-" wm "s  %-" wv "s  %-" wt "s  %s\n"
    printf fmt, "bench", "measure", "value", "target", "result"
    for (i = 1; i <= n; i++) printf fmt, bench[i], measure[i], value[i], target[i], result[i]
    printf "\n%d PASS, %d MISS\n", pass, miss
  }' "$log"

if ((${#broken[@]})); then
  echo "Benchmarks that could not run: ${broken[*]}" >&2
  exit 1
fi
exit 0
