#!/usr/bin/env bash
# Builds linux-shell and runs it on the sample app of examples/.
#
#   scripts/run-sample.sh [--no-deps] [--exit-when-ready]
#
# BUILD_DIR chooses another build folder (default: build/).
#
# Installs missing Debian packages (scripts/install-deps.sh), configures and
# builds into build/, installs the program into build/sample-app/ (where the
# build has staged package.json, www/ and example.ext.so) and starts it.
# With no DISPLAY it runs on its own Xvfb, saves a screenshot once the page
# reports that it is ready, prints the screenshot's path and exits. With a
# DISPLAY it runs until you close the window (or, with --exit-when-ready,
# exits like the headless run).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$repo/build}"
app_dir="$build/sample-app"
timeout_seconds="${SAMPLE_TIMEOUT:-90}"
install_deps=1
exit_when_ready=0
for arg in "$@"; do
  case "$arg" in
    --no-deps) install_deps=0 ;;
    --exit-when-ready) exit_when_ready=1 ;;
    *) echo "usage: $0 [--no-deps] [--exit-when-ready]" >&2; exit 2 ;;
  esac
done

if [ "$install_deps" = 1 ]; then
  "$repo/scripts/install-deps.sh"
fi
cmake -S "$repo" -B "$build"
cmake --build "$build" -j2
cmake --install "$build" --prefix "$app_dir" >/dev/null
if [ ! -x "$app_dir/linux-shell" ] || [ ! -f "$app_dir/package.json" ]; then
  echo "run-sample: $app_dir is not a complete app" >&2
  exit 1
fi

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  exec {display_fd}>"$work/display"
  Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp \
    >/dev/null 2>&1 &
  xvfb_pid=$!
  exec {display_fd}>&-
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "run-sample: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
  exit_when_ready=1
  echo "run-sample: running on Xvfb display $DISPLAY"
fi

if [ "$exit_when_ready" = 0 ]; then
  exec "$app_dir/linux-shell"
fi

ready="$work/ready"
EXAMPLE_READY_FILE="$ready" "$app_dir/linux-shell" &
app_pid=$!
for _ in $(seq $((timeout_seconds * 10))); do
  [ -f "$ready" ] && break
  if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid" && code=0 || code=$?
    app_pid=""
    echo "run-sample: linux-shell ended (exit code $code) before it was ready" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -f "$ready" ]; then
  echo "run-sample: the sample app did not report ready within ${timeout_seconds}s" >&2
  exit 1
fi
sleep 0.5  # let the last checks paint
screenshot="$build/sample-app-screenshot.png"
import -window root "$screenshot"
echo "run-sample: ready: $(cat "$ready")"
echo "run-sample: screenshot: $screenshot"
if grep -q "=failed" "$ready"; then
  exit 1
fi
