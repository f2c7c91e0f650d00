#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those that
# are missing). Needs root or sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config git
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libxxhash-dev
  # fuzzing and sanitizer runtimes
  clang libclang-rt-14-dev
  # browser engine (cefcompat) and X11
  libwebkit2gtk-4.1-dev libx11-dev libxss-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  # the media decoders app packages bring (H.264, AAC; AV1)
  gstreamer1.0-libav gstreamer1.0-plugins-bad
  # end-to-end tests: virtual display and window inspection
  xvfb xauth xdotool x11-utils imagemagick
  # cefcompat tests: their driver script
  python3
  # end-to-end tests: window manager for fullscreen and activation; sample app font
  openbox fonts-dejavu-core
  # end-to-end tests: a Wayland desktop (weston with XWayland)
  weston xwayland
  # end-to-end tests: a game controller without hardware (its preload library
  # and the test bed library the harness drives)
  umockdev libumockdev0
  # sdk/js tests: Node's test runner and tsc
  nodejs node-typescript
  # end-to-end tests: a C program built with Emscripten's pthreads, run by an
  # app with cross-origin isolation (110-130 MB to fetch; 40 s to install here)
  emscripten
  # end-to-end tests: media files of each format, made at test time
  ffmpeg
  # shipping: apppack's tools and the checks of the packages it makes
  file desktop-file-utils
  # the SDK: apppack --publish's tools and the check of the package
  apt-utils gpg lintian
  # benchmarks (bench/shell_bench.py, bench/compat_bench.py):
  # the web server they compare the app scheme with. Only the binary is used;
  # the benchmarks start their own instance on 127.0.0.1.
  nginx
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
