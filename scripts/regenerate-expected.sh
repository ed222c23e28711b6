#!/usr/bin/env bash
# Rewrites the expected whole-session reports (tests/integration/expected/NAME.txt) from a
# `tav-host --stable` run of each examples/NAME.json; builds build/default first when needed.
# YEV_BUILD_DIR names another, already configured, build directory to use instead.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${YEV_BUILD_DIR:-build/default}
if [ -z "${YEV_BUILD_DIR:-}" ]; then
  scripts/setup.sh
  [ -f "$build/build.ninja" ] || cmake --preset default >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target tav-host tav-be-yev-leagues >/dev/null

expected=tests/integration/expected
mkdir -p "$expected"
status=0
for scenario in examples/*.json; do
  name=$(basename "$scenario" .json)
  # Written whatever the run's exit code: the test compares the report and checks the code apart.
  if ! "$build/tav-host" --stable "$scenario" >"$expected/$name.txt.new"; then
    echo "regenerate-expected: $scenario did not run clean (see above)" >&2
    status=1
  fi
  mv "$expected/$name.txt.new" "$expected/$name.txt"
  echo "$expected/$name.txt"
done
# Expected reports whose example is gone.
for report in "$expected"/*.txt; do
  [ -e "examples/$(basename "$report" .txt).json" ] || { rm -f "$report"; echo "removed $report"; }
done
exit "$status"
