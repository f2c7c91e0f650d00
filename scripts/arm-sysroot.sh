#!/usr/bin/env bash
# Installs Debian's cross compiler for an ARM architecture and qemu-user, and
# makes a sysroot of Debian's packages of that architecture for
# cross-building the whole program (WebKitGTK 4.1, GTK 3, GStreamer, X11 and
# their -dev packages, the C and C++ libraries, GoogleTest, xxHash,
# nlohmann/json):
#
#   scripts/arm-sysroot.sh armhf|arm64 [<folder>]
#                                   default folder: build-<arch>-sysroot/
#
# The foreign -dev packages cannot be installed beside the amd64 ones, so
# nothing foreign is installed: apt resolves the dependency closure as if the
# target were the only architecture and nothing were installed, the packages
# are downloaded and unpacked with "dpkg -x". Tools, daemons, interpreters
# and data the build and the qemu runs never touch are left out. Needs root
# (or sudo) once, to add the architecture to apt's package lists.
set -euo pipefail
cd "$(dirname "$0")/.."
arch="${1:-}"
case "$arch" in
  armhf | arm64) ;;
  *)
    echo "usage: scripts/arm-sysroot.sh armhf|arm64 [<folder>]" >&2
    exit 2
    ;;
esac
sysroot="$(realpath -m "${2:-build-$arch-sysroot}")"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  $SUDO dpkg --add-architecture "$arch"
  $SUDO apt-get update -qq
fi
tools=("crossbuild-essential-$arch" qemu-user)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
    grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq \
      --no-install-recommends "${missing[@]}" >/dev/null
fi

wanted=(libwebkit2gtk-4.1-dev libgtk-3-dev libgstreamer1.0-dev
        libgstreamer-plugins-base1.0-dev libx11-dev libc6-dev
        libstdc++-12-dev libgtest-dev libgmock-dev libxxhash-dev
        libxss-dev nlohmann-json3-dev)
# Not needed to link or to start the program under qemu: compilers and
# binutils of the target, interpreters, daemons, icon and font data, GTK 4,
# introspection data, the Mesa drivers (loaded only on a display) and LLVM.
skip='^(gcc(-12)?|g\+\+(-12)?|cpp(-12)?|binutils.*|libbinutils|libctf.*|libasan8|libubsan1|libhwasan0|liblsan0|libtsan2|libllvm15|libz3-4|libgl1-mesa-dri|perl.*|libperl.*|python3.*|libpython3.*|systemd.*|libsystemd-shared|dbus.*|adwaita-icon-theme|libgtk-4.*|gir1\.2-.*|gobject-introspection|libgirepository1\.0-dev|hunspell-.*|iso-codes|fonts-.*|icu-devtools|dpkg|dpkg-dev|make|patch|build-essential|mount|passwd|adduser|procps|libproc2-0|usrmerge|tar|sed|debconf|init-system-helpers|sysvinit-utils|bubblewrap|xdg-dbus-proxy)$'

stamp="$sysroot/.complete"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$arch|${wanted[*]}|$skip" ]; then
  echo "$arch sysroot: $sysroot (already made)"
  exit 0
fi

# apt as if the target were the only architecture and nothing were installed;
# it reads the system's package lists and keeps its own cache files.
apt_state="$sysroot.apt"
rm -rf "$apt_state" "$sysroot"
mkdir -p "$apt_state/cache/archives/partial" "$apt_state/debs" "$sysroot"
: >"$apt_state/status"
apt_opts=(-qq -o Debug::NoLocking=1 -o APT::Sandbox::User=root -o APT::Architecture="$arch"
          -o APT::Architectures::="$arch"
          -o Dir::State::status="$apt_state/status"
          -o Dir::Cache="$apt_state/cache" -o APT::Install-Recommends=0)
apt-get "${apt_opts[@]}" --print-uris install "${wanted[@]}" \
    >"$apt_state/uris"
# Lines: 'uri' <file name> <size> <hash>; file names are name_version_arch.
mapfile -t packages < <(awk '{print $2}' "$apt_state/uris" |
  awk -F_ -v skip="$skip" '$1 !~ skip {
    v = $2; gsub(/%3a/, ":", v); print $1 "=" v }')
echo "$arch sysroot: downloading ${#packages[@]} packages"
(cd "$apt_state/debs" && apt-get "${apt_opts[@]}" download "${packages[@]}")

# A merged /usr, as on an installed Debian 12.
for dir in bin sbin lib; do
  mkdir -p "$sysroot/usr/$dir"
  ln -s "usr/$dir" "$sysroot/$dir"
done
for deb in "$apt_state"/debs/*.deb; do
  dpkg -x "$deb" "$sysroot"
done
# Absolute links would lead the linker out of the sysroot: make them relative.
find "$sysroot" -type l -lname '/*' -print0 |
  while IFS= read -r -d '' link; do
    target="$(readlink "$link")"
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" \
               "$sysroot$target")" "$link"
  done
rm -rf "$apt_state"
echo "$arch|${wanted[*]}|$skip" >"$stamp"
echo "$arch sysroot: $sysroot ($(du -sh "$sysroot" | cut -f1))"
