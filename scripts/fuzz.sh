#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan + UBSan and runs each for
# a bounded number of inputs from the seeds in tests/fuzz/corpus/. Any crash,
# sanitizer report, time-out or oversized allocation fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${FUZZ_RUNS:-50000}"

bash scripts/install-deps.sh
cmake -S . -B build-fuzz -DSHELL_FUZZ=ON -DSHELL_ENGINE_FREE_ONLY=ON \
      -DSHELL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j2 --target fuzz_asset_bundle fuzz_package_config \
      fuzz_parse_range

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in asset_bundle package_config parse_range; do
  mkdir -p "$work/$target"
  cp tests/fuzz/corpus/$target/* "$work/$target/"
  echo "fuzz_$target: $runs runs"
  build-fuzz/tests/fuzz/fuzz_$target -runs="$runs" -timeout=10 \
      -malloc_limit_mb=256 -rss_limit_mb=1024 -print_final_stats=0 \
      "$work/$target" 2>"$work/$target.log" ||
    { tail -40 "$work/$target.log"; echo "fuzz_$target failed"; exit 1; }
done
echo "fuzzing: 3 passed, 0 failed"
