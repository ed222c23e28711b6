#!/usr/bin/env bash
# Builds the plugin and the simulated host, then loads the plugin into the host and shows it run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tav-host tav-be-yev-leagues
exec build/default/tav-host "$@"
