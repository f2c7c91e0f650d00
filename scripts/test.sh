#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh            the whole project in build/
#   scripts/test.sh --sanitize the engine-free code and its unit tests again
#                              under AddressSanitizer + UBSan, in build-asan/
#   scripts/test.sh --tsan     the same under ThreadSanitizer, in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  cmake -S . -B "$build" -DSHELL_ENGINE_FREE_ONLY=ON -DSHELL_SANITIZE=ON \
        -DSHELL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$build" -j2
  # Any report fails the run: sanitizers abort the test that hit them.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir "$build" --output-on-failure -j2
  exit 0
fi

if [ "${1:-}" = "--tsan" ]; then
  build=build-tsan
  cmake -S . -B "$build" -DSHELL_ENGINE_FREE_ONLY=ON -DSHELL_TSAN=ON \
        -DSHELL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  # The unit tests of the engine-free code only: what runs threads of its own
  # there is the extension host with extensions calling it from theirs.
  cmake --build "$build" -j2 --target shell_unit_tests
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  "$build/tests/unit/shell_unit_tests"
  exit 0
fi

cmake -S . -B build >/dev/null
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2
