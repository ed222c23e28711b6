#!/usr/bin/env bash
# Lists the dynamic symbols the plugin defines and fails unless the only one is its load function.
set -euo pipefail
so=$1
exported=$(nm -D --defined-only "$so" | awk '{print $3}' | sort -u)
if [ "$exported" != "load_yev_leagues" ]; then
  echo "expected exactly load_yev_leagues to be exported, found:" >&2
  echo "$exported" >&2
  exit 1
fi
echo "exports: $exported"
