#!/usr/bin/env bash
# Builds Release and prints every benchmark with its budget:
#   scripts/bench.sh                     all benchmarks, the median of 3 repetitions
#   scripts/bench.sh --benchmark_filter=level_load   one group (any Google Benchmark flag)
# Exits 1 when a figure misses its budget.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD_DIR:-build-bench}
export ESCAPE_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DESCAPE_BENCH=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target escape_bench >/dev/null
exec "$BUILD/bench/escape_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
