#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan + UBSan and runs each for
# a bounded number of inputs from the seeds in tests/fuzz/corpus/. Any crash,
# sanitizer report, time-out, leak or oversized allocation fails the run.
# FUZZ_RUNS overrides the number of inputs per target; BUILD_DIR the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${FUZZ_RUNS:-50000}"
build="${BUILD_DIR:-build-fuzz}"
targets=(asset_bundle package_config parse_range uri_decode extension_message
         page_message resource_handler)

bash scripts/install-deps.sh
cmake -S . -B "$build" -DSHELL_FUZZ=ON -DSHELL_ENGINE_FREE_ONLY=ON \
      -DSHELL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  cp tests/fuzz/corpus/$target/* "$work/$target/"
  echo "fuzz_$target: $runs runs"
  # Crash inputs are written into the work folder, not the source tree.
  (cd "$work" && "$OLDPWD/$build/tests/fuzz/fuzz_$target" -runs="$runs" \
      -timeout=10 -malloc_limit_mb=256 -rss_limit_mb=1024 \
      -print_final_stats=0 -artifact_prefix="$work/$target-" \
      "$work/$target" 2>"$work/$target.log") ||
    { tail -40 "$work/$target.log"; echo "fuzz_$target failed"; exit 1; }
  passed=$((passed + 1))
done
echo "fuzzing: $passed passed, 0 failed"
