#!/usr/bin/env bash
# Builds from nothing and runs every test: the normal build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the 32-bit Windows DLL with its tests under
# Wine, then a short pass of every benchmark (numbers are printed, never asserted) and of every
# fuzz target on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

for preset in default sanitize windows; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
done

echo "== benchmarks (one short pass)"
bench/run --smoke
echo "== fuzz targets (20 seconds each)"
scripts/fuzz.sh 20
