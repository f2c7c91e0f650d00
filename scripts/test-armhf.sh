#!/usr/bin/env bash
# Cross-builds the engine-free code and its unit tests for 32-bit ARM and runs
# them under qemu-arm (the program's real target is armhf).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  dpkg --add-architecture armhf
  apt-get update -qq
fi
packages=(crossbuild-essential-armhf qemu-user libgtest-dev:armhf
          libxxhash-dev:armhf)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
    grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake \
      -DSHELL_ENGINE_FREE_ONLY=ON -DSHELL_BUILD_BENCH=OFF >/dev/null
cmake --build build-armhf -j2
ctest --test-dir build-armhf --output-on-failure -j2
