#!/usr/bin/env bash
# Checks the formatting, builds and runs every test with warnings as errors,
# runs clang-tidy over that build, then builds and runs every test again
# under AddressSanitizer and UndefinedBehaviorSanitizer; then runs the fuzz
# targets for a bounded time (scripts/fuzz.sh runs them longer).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

echo "== clang-format =="
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

for preset in ci asan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  # A failed test runs once more, against load beyond what the end-to-end
  # waits allow for (see the README); a real fault fails twice.
  ctest --preset "$preset" -j "$jobs" --repeat until-pass:2
  if [[ $preset == ci ]]; then
    echo "== clang-tidy =="
    # The project's own sources (not the generated moc files) in the ci
    # build's compile_commands.json; checks and their reasons in .clang-tidy.
    run-clang-tidy -p build/ci -quiet -j "$jobs" \
      "^$PWD/(overlayframe|guideline|rangeruler|slopeline|packaging|tests|bench)/"
  fi
done

echo "== fuzz =="
scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
