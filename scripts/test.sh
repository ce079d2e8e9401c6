#!/usr/bin/env bash
# Sets up, builds and runs every test: once plain, once under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh
JOBS=$(nproc)
export ESCAPE_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT
ctest --test-dir build -j"$JOBS" --output-on-failure | tee -a "$LOG"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DESCAPE_SANITIZE=ON -DESCAPE_BENCH=OFF >/dev/null
cmake --build build-asan -j"$JOBS"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j"$JOBS" --output-on-failure | tee -a "$LOG"

if [ -x scripts/extra-checks.sh ]; then bash scripts/extra-checks.sh; fi

# One closing line for both runs (ctest stops the script above on any failure).
# ctest counts a skipped test among the passed; it lists each as "(Skipped)".
total=$(grep -Eo 'tests failed out of [0-9]+' "$LOG" | awk '{s += $NF} END {print s + 0}')
skipped=$(grep -Ec '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$LOG" || true)
echo "all runs: $((total - skipped)) passed, $skipped skipped, 0 failed"
