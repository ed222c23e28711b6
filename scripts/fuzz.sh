#!/usr/bin/env bash
# Builds the fuzz preset and runs libFuzzer targets, each for the given time on a scratch copy of
# its seed corpus (new inputs go to a temporary directory; fuzz/corpus is never written).
#   scripts/fuzz.sh [seconds] [target...]     seconds default 20; targets default every fuzz/*_fuzz.cpp
# The build directory is build/fuzz, or $YEV_FUZZ_BUILD_DIR. Prints one line per target (execs, cov,
# ft) and exits non-zero when any target found a crash, hang, leak or sanitizer report; the input
# that did it stays in the work directory printed with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-20}
shift || true
build=${YEV_FUZZ_BUILD_DIR:-$root/build/fuzz}
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for target in "${targets[@]}"; do
  work=$(mktemp -d "${TMPDIR:-/tmp}/yev-fuzz-$target.XXXXXX")
  mkdir -p "$work/corpus"
  log="$work/fuzz.log"
  status=0
  "$build/fuzz/$target" "$work/corpus" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" >"$log" 2>&1 || status=$?

  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  artifacts=$(find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) | sort | tr '\n' ' ')
  if [ "$status" -ne 0 ] || [ -n "$artifacts" ]; then
    failed=1
    echo "$target: FOUND (exit $status) after ${execs:-?} execs, cov: ${cov:-?} ft: ${ft:-?}; input: ${artifacts:-none}; log: $log"
    grep -E 'ERROR|runtime error|fuzz check failed|SUMMARY' "$log" | head -n 5 | sed 's/^/  /'
  else
    echo "$target: ok, ${seconds}s, ${execs:-?} execs, cov: ${cov:-?} ft: ${ft:-?}"
    rm -rf "$work"
  fi
done
exit "$failed"
