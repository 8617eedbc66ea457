#!/usr/bin/env bash
# Builds the fuzz targets of the value boxes' text rules (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each in turn.
#
#   scripts/fuzz.sh [SECONDS]   each target for SECONDS (default 600)
#
# Each target starts from its seed corpus in tests/fuzz/corpus/<name>/ and
# keeps what it finds in build/fuzz/corpus/<name>/ for the next run. A broken
# property or a sanitizer report stops the run with the input written to
# build/fuzz/artifacts/; the exit code is then non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_JOBS:-$(nproc)}"

mkdir -p build/fuzz/artifacts
for name in reading keyfilter format; do
  mkdir -p "build/fuzz/corpus/$name"
  echo "== fuzz_$name: ${seconds}s =="
  "build/fuzz/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/artifacts/ "build/fuzz/corpus/$name" "tests/fuzz/corpus/$name"
done
