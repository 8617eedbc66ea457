#!/usr/bin/env bash
# Checks the formatting, builds and runs every test with warnings as errors,
# runs clang-tidy over that build, then builds and runs every test again
# under AddressSanitizer and UndefinedBehaviorSanitizer; then runs the fuzz
# targets for a bounded time (scripts/fuzz.sh runs them longer).
#   scripts/test.sh      all of it
#   scripts/test.sh ci   the ci build and its tests only (the Debian 13 lane of
#                        CI: formatting, clang-tidy, the sanitizers and the fuzz
#                        targets are checked once, with Debian 12's tools)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-all}
case $mode in
  all) presets=(ci asan) ;;
  ci) presets=(ci) ;;
  *) echo "usage: $0 [ci]" >&2; exit 2 ;;
esac
scripts/deps.sh test
jobs=$(nproc)
# Tests left out of this run (a ctest regular expression), each named in the
# output: for known faults of one release that are still open.
exclude=()
if [[ -n ${OVERLAY_LEAVE_OUT:-} ]]; then
  echo "== left out of this run: $OVERLAY_LEAVE_OUT =="
  exclude=(-E "$OVERLAY_LEAVE_OUT")
fi

# Formatting and the analysis follow the rules of one LLVM release, Debian
# 12's: another one lays out some braces and lambdas otherwise and has other
# checks, so elsewhere (Debian 13) both are left to the Debian 12 lane.
llvm_major=$(clang-format --version | sed -nE 's/.*version ([0-9]+).*/\1/p')
analysis=$([[ $mode == all && $llvm_major == 14 ]] && echo yes || echo no)
if [[ $mode == all && $analysis == no ]]; then
  echo "== clang-format and clang-tidy: skipped (LLVM $llvm_major here; the rules are LLVM 14's) =="
fi

if [[ $analysis == yes ]]; then
  echo "== clang-format =="
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

# The tests that failed once and passed when run again, "preset: name".
retried=()
report_retried() {
  echo "== tests that needed a retry =="
  if ((${#retried[@]})); then printf '%s\n' "${retried[@]}"; else echo "none"; fi
}
trap report_retried EXIT

for preset in "${presets[@]}"; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # A failed test runs once more, against load beyond what the end-to-end
  # waits allow for (see the README); a real fault fails twice. Every retry
  # is listed at the end, so that a flaky test is seen and can be fixed.
  if ! ctest --preset "$preset" -j "$jobs" "${exclude[@]}"; then
    failed_log=build/$preset/Testing/Temporary/LastTestsFailed.log
    mapfile -t failed < <(cut -d: -f2- "$failed_log")
    ((${#failed[@]})) || exit 1
    echo "== $preset: running again: ${failed[*]} =="
    for name in "${failed[@]}"; do retried+=("$preset: $name"); done
    ctest --preset "$preset" -j "$jobs" "${exclude[@]}" --rerun-failed
  fi
  if [[ $preset == ci && $analysis == yes ]]; then
    echo "== clang-tidy =="
    scripts/tidy.sh "$jobs"
  fi
done

if [[ $mode == all ]]; then
  echo "== fuzz =="
  scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
fi
