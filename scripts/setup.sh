#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing the plugin: the Linux
# toolchain and libraries, and for the Windows DLL the MinGW-w64 cross compiler, Wine (32-bit)
# and the sources of libyaml and GoogleTest that the cross build compiles.
set -euo pipefail

# The benchmarks' anchors and the fuzzing toolchain follow the build packages; the last line is
# the Windows target.
packages=(cmake ninja-build g++ g++-multilib pkg-config libyaml-dev rapidjson-dev
          libgtest-dev libgmock-dev googletest binutils dpkg-dev
          libbenchmark-dev nlohmann-json3-dev libsimdjson-dev libmsgpack-dev
          clang-14 libclang-rt-14-dev
          g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386)
sources_list=/etc/apt/sources.list.d/debian.sources

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
# libyaml's Debian source package is fetched by the cross build; apt needs deb-src entries for it.
needs_sources=false
if ! grep -qsE '^Types:.*deb-src' "$sources_list" /etc/apt/sources.list 2>/dev/null \
   && ! grep -qsE '^deb-src ' /etc/apt/sources.list 2>/dev/null; then
  needs_sources=true
fi
needs_i386=false
dpkg --print-foreign-architectures | grep -qx i386 || needs_i386=true
if [ ${#missing[@]} -eq 0 ] && ! $needs_sources && ! $needs_i386; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  $needs_i386 && echo "enable 32-bit packages with: sudo dpkg --add-architecture i386" >&2
  $needs_sources && echo "add deb-src to the 'Types:' lines of $sources_list" >&2
  [ ${#missing[@]} -gt 0 ] && echo "install with: sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
$needs_i386 && dpkg --add-architecture i386
if $needs_sources && [ -f "$sources_list" ]; then
  sed -i -E 's/^Types: deb$/Types: deb deb-src/' "$sources_list"
fi
if $needs_i386 || $needs_sources; then
  apt-get update >/dev/null
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null \
    || { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
fi
