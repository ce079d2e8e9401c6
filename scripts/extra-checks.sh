#!/usr/bin/env bash
# Checks beyond the test suites, run by scripts/test.sh at its end: each fuzz
# target for about a minute under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
