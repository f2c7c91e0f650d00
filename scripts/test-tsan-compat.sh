#!/usr/bin/env bash
# cefcompat and linux-shell under ThreadSanitizer, in build-tsan-compat/:
# the compat unit tests, the compat program's scheme and media cases, and the
# end-to-end groups that serve app:// (files from www/ and the bundle, ranges,
# transfers under load), where resource handlers run on the IO thread while
# the UI thread hands their bodies to WebKit. GLib, GTK and WebKit are not
# instrumented (tests/sanitize/tsan.supp); the web-process modules come from
# a plain build, as WebKit's processes cannot load an instrumented one.
# Reports go to files; any report fails the run. Not part of CI (the build
# alone takes about as long as CI has to spare). BUILD_DIR overrides the
# folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/sanitizer-reports.sh
build="${BUILD_DIR:-build-tsan-compat}"

bash scripts/install-deps.sh
flags="-fsanitize=thread -fno-omit-frame-pointer -O1"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSHELL_BUILD_BENCH=OFF \
      "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
      -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
      -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$build" -j2 --target compat_unit_test compat_test_app e2e_deps
cmake -S . -B "$build/plain-webext" -DSHELL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build/plain-webext" -j2 --target shell_webext \
      compat_test_webext
cp "$build/plain-webext/webext/shell_webext.so" "$build/webext/"
mkdir -p "$build/tests/compat/app/webext"
cp "$build/plain-webext/tests/compat/app/webext/compat_test_webext.so" \
   "$build/tests/compat/app/webext/"

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export TSAN_OPTIONS="log_path=$reports/tsan:second_deadlock_stack=1:suppressions=$PWD/tests/sanitize/tsan.supp"
status=0
"$build/tests/compat/compat_unit_test" || status=1
for case in fetch media busy_scheme; do
  python3 tests/compat/compat_tests.py \
          "$build/tests/compat/app/compat_test_app" "$case" || status=1
done
ctest --test-dir "$build" -R 'e2e_(files|load)$' --output-on-failure ||
  status=1

sanitizer_reports "$reports" "ThreadSanitizer reports" && [ "$status" -eq 0 ]
