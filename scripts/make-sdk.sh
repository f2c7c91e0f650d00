#!/usr/bin/env bash
# Builds the SDK package for a developer's machine (amd64):
# linux-shell-sdk_<version>_amd64.deb, in build/sdk/ or --output <folder>.
# It holds apppack and assetpack on PATH, the stripped program folders
# (linux-shell and webext/) under /usr/lib/linux-shell-sdk/<arch>/, the
# extension header (/usr/include/linux-shell-sdk/), the example extension and
# the sample app (/usr/share/doc/linux-shell-sdk/examples/), the page's
# client (/usr/share/linux-shell-sdk/js/), the manual pages (sdk/man/) and
# "Ship your app" from the README.
#
# amd64 is built here in build/ (BUILD_DIR overrides). Every other
# architecture comes from its stripped program folder build-<arch>/program,
# when that exists: scripts/test-arm.sh armhf and arm64 make
# build-armhf/program and build-arm64/program. The version is the project's (the top
# CMakeLists.txt), read back from the built apppack.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
out="$build/sdk"
if [ "${1:-}" = "--output" ] && [ -n "${2:-}" ]; then
  out="$2"
elif [ $# -gt 0 ]; then
  echo "usage: scripts/make-sdk.sh [--output <folder>]" >&2
  exit 2
fi
name=linux-shell-sdk
cross_archs=(armhf arm64)

bash scripts/install-deps.sh
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j2 --target linux-shell shell_webext apppack assetpack
version=$("$build/apppack" --version | awk '{print $2}')
host_arch=$(dpkg --print-architecture)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root="$stage/src/debian/$name"
lib="$root/usr/lib/$name"
doc="$root/usr/share/doc/$name"
for component in apppack assetpack; do
  cmake --install "$build" --strip --component "$component" \
        --prefix "$root/usr" >/dev/null
done
cmake --install "$build" --strip --prefix "$lib/$host_arch" >/dev/null

# The machine each program folder must be built for, as file(1) names it.
machine_of() {
  case "$1" in
    amd64) echo "x86-64" ;;
    armhf) echo "ARM, EABI5" ;;
    arm64) echo "ARM aarch64" ;;
  esac
}
archs=("$host_arch")
for arch in "${cross_archs[@]}"; do
  program="build-$arch/program"
  if [ -f "$program/linux-shell" ]; then
    mkdir -p "$lib/$arch"
    cp -R "$program/." "$lib/$arch/"
    archs+=("$arch")
  fi
done
for arch in "${archs[@]}"; do
  for elf in "$lib/$arch/linux-shell" "$lib/$arch/webext/shell_webext.so"; do
    description=$(file -b "$elf")
    if ! grep -qF "$(machine_of "$arch")" <<<"$description" ||
       grep -q "not stripped" <<<"$description"; then
      echo "make-sdk: $elf is not a stripped $arch program: $description" >&2
      exit 1
    fi
  done
done

install -D -m 0644 cefwrapper/extensions/wrapper_extension.h \
    "$root/usr/include/$name/cefwrapper/extensions/wrapper_extension.h"
mkdir -p "$root/usr/share/$name/js" "$doc/examples/extension"
install -m 0644 sdk/js/* "$root/usr/share/$name/js/"
install -m 0644 examples/extension/README.md \
    examples/extension/example_extension.cc "$doc/examples/extension/"
# The sample app as the build stages it, but for the font (copy one into
# www/fonts/DejaVuSerif.ttf) and the extension (build the example).
cp -R examples/sample-app "$doc/examples/sample-app"
install -m 0644 sdk/js/shell-bridge.mjs "$doc/examples/sample-app/www/"
mkdir -p "$root/usr/share/man/man1"
for page in sdk/man/*.1; do
  gzip -9n <"$page" >"$root/usr/share/man/man1/$(basename "$page").gz"
done
# "Ship your app" and its subsections.
awk '/^## /{f = ($0 == "## Ship your app")} f' README.md \
    >"$doc/ship-your-app.md"
chmod -R u=rwX,go=rX "$root"

# dpkg's own changelog and copyright rules.
maintainer="${DEBFULLNAME:-} <${DEBEMAIL:-}>"
if [ -z "${DEBEMAIL:-}" ]; then
  maintainer=$(git log -1 --format='%an <%ae>')
fi
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
gzip -9n >"$doc/changelog.gz" <<EOF
$name ($version) unstable; urgency=medium

  * Built from the linux-shell repository at commit $commit, with the
    programs for ${archs[*]}.

 -- $maintainer  $(date -R)
EOF
cat >"$doc/copyright" <<EOF
linux-shell SDK: apppack, assetpack, linux-shell and its web-process module
built for ${archs[*]}, the extension header and examples, and shell-bridge.

Copyright: the linux-shell authors (see the repository's history).

apppack and assetpack include nlohmann/json (MIT licence, Copyright
2013-2022 Niels Lohmann), as Debian's nlohmann-json3-dev carries it; see
/usr/share/doc/nlohmann-json3-dev/copyright on a machine that has it.
EOF
# The programs of other architectures are what the package is for.
mkdir -p "$root/usr/share/lintian/overrides"
{
  for arch in "${archs[@]}"; do
    [ "$arch" = "$host_arch" ] && continue
    for file in linux-shell webext/shell_webext.so; do
      echo "$name: binary-from-other-architecture [usr/lib/$name/$arch/$file]"
    done
  done
} >"$root/usr/share/lintian/overrides/$name"
[ -s "$root/usr/share/lintian/overrides/$name" ] ||
  rm -r "$root/usr/share/lintian"

# Shared library dependencies of the tools, as dpkg-shlibdeps finds them.
mkdir -p "$stage/src/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: %s\n' \
    "$name" "$name" "$host_arch" >"$stage/src/debian/control"
shlibs=$(cd "$stage/src" &&
         dpkg-shlibdeps -O "debian/$name/usr/bin/apppack" \
             "debian/$name/usr/bin/assetpack" \
             2> >(grep -v "should already be installed" >&2) |
         sed -n 's/^shlibs:Depends=//p')
mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<EOF
Package: $name
Version: $version
Architecture: $host_arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $shlibs, apt-utils, gpg
Section: devel
Priority: optional
Description: SDK for packaging web apps with linux-shell
 apppack packs a web app folder (package.json and www/) with linux-shell,
 prebuilt and stripped for ${archs[*]}, into a Debian package that
 players install with apt, and publishes such packages to a signed apt
 repository. assetpack makes and checks assets.dat bundles. With the
 extension header, an example extension, a sample app and shell-bridge,
 the page's client of the message bridge.
EOF

mkdir -p "$out"
deb="$out/${name}_${version}_${host_arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "make-sdk: $deb ($(du -k "$deb" | cut -f1) KiB; programs for ${archs[*]})"
