#!/usr/bin/env bash
# Ships the sample app as a player gets it and tests that: the program
# installed stripped, packed by apppack into a .deb and a .tar.gz, then the
# .deb checked with lintian, installed with apt-get, started by its launcher
# under Xvfb, closed, removed (tests/deb/). Needs root: it installs and removes the package.
# It reuses build/ of scripts/test.sh, whatever its build type ("--strip"
# drops the debug info); BUILD_DIR names another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"

bash scripts/install-deps.sh
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j2 --target linux-shell shell_webext apppack \
      sample_app e2e_xtool
rm -rf "$build/program" "$build/dist"
cmake --install "$build" --strip --prefix "$build/program" >/dev/null
mkdir -p "$build/dist"
"$build/apppack" --deb --tar --output "$build/dist" "$build/sample-app" \
    "$build/program"
ls -l "$build/program/linux-shell" "$build/program/webext/shell_webext.so" \
      "$build/dist"
if file "$build/program/linux-shell" "$build/program/webext/"*.so |
    grep -q "not stripped"; then
  echo "test-deb: the installed program is not stripped" >&2
  exit 1
fi

deb=("$build"/dist/*.deb)
# Debian's own checks: the package must pass all but dir-or-file-in-opt (a
# rule of Debian's archive; /opt is where the FHS puts add-on software).
lintian --allow-root --fail-on error,warning --suppress-tags dir-or-file-in-opt \
    --info "${deb[0]}"
DEB_FILE="${deb[0]}" E2E_XTOOL="$PWD/$build/tests/e2e/e2e_xtool" \
    PYTHONDONTWRITEBYTECODE=1 python3 tests/deb/test_installed_app.py -v
