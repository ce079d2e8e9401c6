#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UBSan, and runs each
# for a while, seeded with the real level files and real stores.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 60 s, every target
# A crash leaves its input in build-fuzz/crashes/; copy it into
# tests/robustness/fixtures/level-files/, .../compiled-levels/, .../stores/, .../settings/ or .../pictures/ so the
# tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_level_file fuzz_compiled_level fuzz_store fuzz_settings fuzz_picture)
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
CXX_BIN=$(command -v clang++-14 || command -v clang++)

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CXX_BIN" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DESCAPE_SANITIZE=ON -DESCAPE_FUZZ=ON \
  -DESCAPE_BENCH=OFF -DESCAPE_WINDOW=OFF >/dev/null
mkdir -p "$BUILD"
if ! cmake --build "$BUILD" -j"$(nproc)" --target "${TARGETS[@]}" make_store_seeds make_hostile_seeds level_movies pictures >"$BUILD/build.log" 2>&1; then
  grep -E "error|FAILED" -A3 "$BUILD/build.log" | head -40
  echo "FAIL building the fuzz targets (log: $BUILD/build.log)"
  exit 1
fi

# Seeds: every level file, the engine's and our fixtures, stores the game wrote,
# the pictures the build made and compiled trees built to cost a reader.
SEEDS="$BUILD/fuzz/seeds"
rm -rf "$SEEDS"
mkdir -p "$SEEDS/fuzz_level_file" "$SEEDS/fuzz_compiled_level" "$SEEDS/fuzz_store" "$SEEDS/fuzz_settings" \
  "$SEEDS/fuzz_picture" "$BUILD/crashes"
for f in levels/*/level.yaml tests/engine/fixtures/*.yaml tests/robustness/fixtures/level-files/*; do
  [ -f "$f" ] && cp "$f" "$SEEDS/fuzz_level_file/$(echo "$f" | tr / _)"
done
for f in "$BUILD"/data/movies/level-* tests/robustness/fixtures/compiled-levels/*; do
  [ -f "$f" ] && cp "$f" "$SEEDS/fuzz_compiled_level/$(basename "$f")"
done
"$BUILD/fuzz/make_store_seeds" "$SEEDS/fuzz_store"
"$BUILD/fuzz/make_hostile_seeds" "$SEEDS/fuzz_compiled_level" "$SEEDS/fuzz_settings"
for f in tests/robustness/fixtures/stores/*; do
  [ -f "$f" ] && cp "$f" "$SEEDS/fuzz_store/"
done
cp data/settings.yaml "$SEEDS/fuzz_settings/"
{ echo "#hints"; cat data/hints.yaml; } >"$SEEDS/fuzz_settings/hints.yaml"
for f in tests/robustness/fixtures/settings/*; do
  [ -f "$f" ] && cp "$f" "$SEEDS/fuzz_settings/"
done

for f in "$BUILD"/data/pictures/*/*.svg tests/robustness/fixtures/pictures/*; do
  [ -f "$f" ] && cp "$f" "$SEEDS/fuzz_picture/$(echo "$f" | tr / _)"
done

status=0
for t in "${TARGETS[@]}"; do
  corpus="$BUILD/corpus/$t"
  mkdir -p "$corpus"
  # Compiled movies are larger than any text input the others need.
  max_len=65536
  [ "$t" = fuzz_compiled_level ] && max_len=262144
  dict=()
  [ -f "fuzz/${t#fuzz_}.dict" ] && dict=(-dict="fuzz/${t#fuzz_}.dict")
  echo "== $t for ${SECONDS_EACH}s"
  if ! ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BUILD/fuzz/$t" "$corpus" "$SEEDS/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$max_len" "${dict[@]}" -print_final_stats=1 -artifact_prefix="$BUILD/crashes/$t-" 2>"$BUILD/$t.log"; then
    echo "FAIL $t: crash input in $BUILD/crashes/ (log: $BUILD/$t.log)"
    grep -E "ERROR|SUMMARY|probe:|runtime error" "$BUILD/$t.log" | head -20 || true
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$BUILD/$t.log" | tr '\n' ' '
    echo
  fi
done
exit $status
