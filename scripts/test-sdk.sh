#!/usr/bin/env bash
# The SDK package as a developer and a player meet it: scripts/make-sdk.sh
# builds it (amd64 from build/, the other architectures from the program
# folders their CI steps installed, such as build-armhf/program), lintian
# checks it, then tests/deb/test_sdk.py installs it with apt-get, packs the
# sample app for every architecture it holds with no build tree, publishes
# it to a signed repository served by nginx on 127.0.0.1 and installs,
# runs and upgrades it from there as a player would, and sees apt refuse a
# tampered or foreign-signed repository. Needs root. BUILD_DIR names another
# amd64 build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

bash scripts/install-deps.sh
rm -rf "$build/sdk"
bash scripts/make-sdk.sh --output "$build/sdk"
deb=("$build"/sdk/linux-shell-sdk_*.deb)
# Errors fail the run; warnings are shown.
lintian --fail-on error "${deb[0]}"
cmake --build "$build" -j2 --target e2e_xtool
SDK_DEB="${deb[0]}" E2E_XTOOL="$PWD/$build/tests/e2e/e2e_xtool" \
    PYTHONDONTWRITEBYTECODE=1 python3 tests/deb/test_sdk.py -v
