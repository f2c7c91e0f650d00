#!/usr/bin/env bash
# The end-to-end suite once more, with linux-shell (and the extensions and
# tools the tests load) built under AddressSanitizer + UBSan, in
# build-e2e-asan/. WebKit's own processes are not ours: the module they load
# (webext/shell_webext.so) comes from a plain build beside it, as an
# instrumented module would need the sanitizer runtime preloaded into them;
# that build keeps DCHECKs on, as the sanitizer build does, so thread checks
# fail loudly on both sides.
# Reports of linux-shell go to files; any report fails the run.
# BUILD_DIR overrides the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sanitizer-reports.sh
build="${BUILD_DIR:-build-e2e-asan}"

bash scripts/install-deps.sh
cmake -S . -B "$build" -DSHELL_SANITIZE=ON -DSHELL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target e2e_deps sample_app \
      compat_thread_checks_test
cmake -S . -B "$build/plain-webext" -DSHELL_BUILD_TESTS=OFF -DSHELL_DCHECK=ON \
      -DSHELL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build/plain-webext" -j2 --target shell_webext
cp "$build/plain-webext/webext/shell_webext.so" "$build/webext/shell_webext.so"

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
supp="$PWD/tests/sanitize"
# Leak reports must not change exit codes the tests check; they still land
# in the report files.
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0:exitcode=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
# The plain suite runs web processes in WebKit's sandbox; this run without
# it, so that CI covers both ways.
export E2E_NO_SANDBOX=1
status=0
# The thread checks are on in this build: show that they fire.
"$build/tests/compat/compat_thread_checks_test" || status=1
# Not again here: the Wayland desktop and the media codecs, which test the
# desktop's and Debian's parts around the same program code, and cost CI time.
ctest --test-dir "$build" -L e2e -E 'e2e_(wayland|media)$' \
      --output-on-failure || status=1

sanitizer_reports "$reports" "sanitizer reports from linux-shell" && [ "$status" -eq 0 ]
