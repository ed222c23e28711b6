#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing the plugin.
set -euo pipefail

# The last two lines are the benchmarks' anchors and the fuzzing toolchain.
packages=(cmake ninja-build g++ g++-multilib pkg-config libyaml-dev rapidjson-dev
          libgtest-dev libgmock-dev binutils
          libbenchmark-dev nlohmann-json3-dev libsimdjson-dev libmsgpack-dev
          clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null \
    || { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
else
  echo "missing packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
