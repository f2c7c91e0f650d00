#!/usr/bin/env bash
# The whole program cross-built for 32-bit ARM (armhf, the boards' target)
# against a sysroot of Debian's armhf packages (scripts/armhf-sysroot.sh), in
# build-armhf/: linux-shell, its web-process module, assetpack, apppack, the
# example extension and the tests. Then, under qemu-arm with that sysroot:
# the unit tests, linux-shell's start-up paths that need no display and an
# assetpack round trip (tests/cross/). Every ELF must be ARM EABI5. Last, the
# program installed stripped and the sample app packed into an armhf .deb,
# checked with dpkg-deb and lintian. BUILD_DIR overrides the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-armhf}"
sysroot="$PWD/build-armhf-sysroot"

packages=(file python3 lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
    grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
      --no-install-recommends "${missing[@]}" >/dev/null
fi
bash scripts/armhf-sysroot.sh "$sysroot"

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake \
      -DSHELL_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release \
      -DSHELL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2
# Everything but what needs a display (those run natively on x86-64).
ctest --test-dir "$build" -LE 'e2e|xvfb' --output-on-failure -j2

qemu=(qemu-arm -L "$sysroot")
rm -rf "$build/program" "$build/dist"
cmake --install "$build" --strip --prefix "$build/program" >/dev/null
python3 tests/cross/check_program.py "$build/program" "$build/assetpack" \
    examples/sample-app/www "${qemu[@]}"

# Every ELF the build made, and the installed ones, are 32-bit ARM.
not_arm=$(find "$build" -type f \( -perm -u+x -o -name '*.so' \) \
            -not -path '*/CMakeFiles/*' -print0 |
          xargs -0 file | grep ': *ELF' |
          grep -v 'ELF 32-bit LSB .* ARM, EABI5' || true)
if [ -n "$not_arm" ]; then
  echo "test-armhf: not ARM EABI5:" >&2
  echo "$not_arm" >&2
  exit 1
fi
echo "test-armhf: every ELF is ARM EABI5 ($(find "$build" -type f \
  \( -perm -u+x -o -name '*.so' \) -not -path '*/CMakeFiles/*' -print0 |
  xargs -0 file | grep -c ': *ELF') files)"
if file "$build/program/linux-shell" "$build/program/webext/"*.so |
    grep -q "not stripped"; then
  echo "test-armhf: the installed program is not stripped" >&2
  exit 1
fi

# The armhf apppack (under qemu; it runs the machine's tar and dpkg-deb).
mkdir -p "$build/dist"
"${qemu[@]}" "$build/apppack" --deb --tar --output "$build/dist" \
    "$build/sample-app" "$build/program"
deb="$build/dist/sample-app_1.0.0_armhf.deb"
dpkg-deb --info "$deb"
check() {
  if ! grep -qxF -- "$2" <<<"$1"; then
    echo "test-armhf: the .deb lacks: $2" >&2
    exit 1
  fi
}
info=$(dpkg-deb --info "$deb")
check "$info" " Package: sample-app"
check "$info" " Architecture: armhf"
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libwebkit2gtk-4.1-0 "libgtk-3-0 | libgtk-3-0t64" libx11-6 \
              gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
              gstreamer1.0-libav libc6; do
  check "$(tr ',' '\n' <<<"$depends" | sed 's/^ *//')" "$needed"
done
contents=$(dpkg-deb --contents "$deb" | awk '{print $1, $6, $7, $8}' |
           sed 's/ *$//')
for entry in "-rwxr-xr-x ./opt/sample-app/linux-shell" \
             "-rw-r--r-- ./opt/sample-app/webext/shell_webext.so" \
             "-rw-r--r-- ./opt/sample-app/example.ext.so" \
             "-rw-r--r-- ./opt/sample-app/assets.dat" \
             "-rw-r--r-- ./opt/sample-app/package.json" \
             "-rw-r--r-- ./opt/sample-app/www/images/badge.png" \
             "lrwxrwxrwx ./usr/games/sample-app -> /opt/sample-app/linux-shell" \
             "-rw-r--r-- ./usr/share/applications/sample-app.desktop" \
             "-rw-r--r-- ./usr/share/icons/hicolor/96x96/apps/sample-app.png"; do
  check "$contents" "$entry"
done
# As for the amd64 package: nothing but dir-or-file-in-opt.
lintian --allow-root --fail-on error,warning --suppress-tags dir-or-file-in-opt \
    --info "$deb"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
elfs=$(find "$unpacked" -type f -print0 | xargs -0 file | grep ': *ELF')
if [ "$(grep -c 'ELF 32-bit LSB .* ARM, EABI5' <<<"$elfs")" -ne 3 ] ||
   [ "$(wc -l <<<"$elfs")" -ne 3 ]; then
  echo "test-armhf: the .deb's ELF files are not the three ARM ones:" >&2
  echo "$elfs" >&2
  exit 1
fi
ls -l "$build/program/linux-shell" "$build/program/webext/shell_webext.so" \
      "$build/dist"
echo "test-armhf: passed"
