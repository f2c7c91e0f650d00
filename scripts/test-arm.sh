#!/usr/bin/env bash
# The whole program cross-built for an ARM board, 32-bit (armhf) or 64-bit
# (arm64), against a sysroot of Debian's packages of that architecture
# (scripts/arm-sysroot.sh), in build-<arch>/: linux-shell, its web-process
# module, assetpack, apppack, the example extension and the tests. Then,
# under qemu-user with that sysroot: the unit tests, linux-shell's start-up
# paths that need no display and an assetpack round trip (tests/cross/).
# Every ELF must be of the target machine. Last, the program installed
# stripped and the sample app packed into a .deb of that architecture,
# checked with dpkg-deb and lintian. BUILD_DIR overrides the folder.
#
#   scripts/test-arm.sh armhf|arm64
set -euo pipefail
cd "$(dirname "$0")/.."
arch="${1:-}"
# What "file" says of the target's ELF files, the emulator, the cross
# binutils' prefix and the largest page size of the target's kernels
# (arm64 kernels use 4, 16 or 64 KiB pages; Raspberry Pi 5's uses 16 KiB).
case "$arch" in
  armhf)
    elf_kind='ELF 32-bit LSB .* ARM, EABI5'
    machine="ARM EABI5"
    emulator=qemu-arm
    triplet=arm-linux-gnueabihf
    max_page=$((0x1000))
    ;;
  arm64)
    elf_kind='ELF 64-bit LSB .* ARM aarch64'
    machine="ARM aarch64"
    emulator=qemu-aarch64
    triplet=aarch64-linux-gnu
    max_page=$((0x10000))
    ;;
  *)
    echo "usage: scripts/test-arm.sh armhf|arm64" >&2
    exit 2
    ;;
esac
build="${BUILD_DIR:-build-$arch}"
sysroot="$PWD/build-$arch-sysroot"
me="test-arm $arch"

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
bash scripts/arm-sysroot.sh "$arch" "$sysroot"

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$arch.cmake" \
      -DSHELL_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release \
      -DSHELL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2
# Everything but what needs a display (those run natively on x86-64).
ctest --test-dir "$build" -LE 'e2e|xvfb' --output-on-failure -j2

qemu=("$emulator" -L "$sysroot")
rm -rf "$build/program" "$build/dist"
cmake --install "$build" --strip --prefix "$build/program" >/dev/null
python3 tests/cross/check_program.py "$build/program" "$build/assetpack" \
    examples/sample-app/www "${qemu[@]}"

# Every ELF the build made, and the installed ones, are the target's.
not_arm=$(find "$build" -type f \( -perm -u+x -o -name '*.so' \) \
            -not -path '*/CMakeFiles/*' -print0 |
          xargs -0 file | grep ': *ELF' |
          grep -v "$elf_kind" || true)
if [ -n "$not_arm" ]; then
  echo "$me: not $machine:" >&2
  echo "$not_arm" >&2
  exit 1
fi
echo "$me: every ELF is $machine ($(find "$build" -type f \
  \( -perm -u+x -o -name '*.so' \) -not -path '*/CMakeFiles/*' -print0 |
  xargs -0 file | grep -c ': *ELF') files)"
if file "$build/program/linux-shell" "$build/program/webext/"*.so |
    grep -q "not stripped"; then
  echo "$me: the installed program is not stripped" >&2
  exit 1
fi

# The target's apppack (under qemu; it runs the machine's tar and dpkg-deb).
mkdir -p "$build/dist"
"${qemu[@]}" "$build/apppack" --deb --tar --output "$build/dist" \
    "$build/sample-app" "$build/program"
deb="$build/dist/sample-app_1.0.0_$arch.deb"
dpkg-deb --info "$deb"
check() {
  if ! grep -qxF -- "$2" <<<"$1"; then
    echo "$me: the .deb lacks: $2" >&2
    exit 1
  fi
}
info=$(dpkg-deb --info "$deb")
check "$info" " Package: sample-app"
check "$info" " Architecture: $arch"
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
if [ "$(grep -c "$elf_kind" <<<"$elfs")" -ne 3 ] ||
   [ "$(wc -l <<<"$elfs")" -ne 3 ]; then
  echo "$me: the .deb's ELF files are not the three $machine ones:" >&2
  echo "$elfs" >&2
  exit 1
fi
# qemu maps with the build machine's 4 KiB pages; a board with larger pages
# loads only segments aligned to its page size.
while IFS= read -r elf; do
  for align in $("$triplet-readelf" -lW "$elf" |
                 awk '$1 == "LOAD" { print $NF }'); do
    if ((align < max_page)); then
      echo "$me: ${elf#"$unpacked"} has a segment aligned to" \
           "$((align)) bytes, less than $arch's largest page" \
           "($max_page bytes)" >&2
      exit 1
    fi
  done
done < <(cut -d: -f1 <<<"$elfs")
ls -l "$build/program/linux-shell" "$build/program/webext/shell_webext.so" \
      "$build/dist"
echo "$me: passed"
