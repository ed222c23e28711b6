#!/usr/bin/env bash
# Builds the plugin and the simulated host, then runs a scenario with the plugin in the host
# (a ranked session, unless other arguments are given).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tav-host tav-be-yev-leagues
if [ "$#" -eq 0 ]; then
    set -- examples/ranked-session.json
fi
exec build/default/tav-host "$@"
