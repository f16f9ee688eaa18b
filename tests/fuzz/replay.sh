#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs every input of the committed
# corpus through them once: a regression test for everything fuzzing found.
# To fuzz (eleven minutes on one core, new inputs kept in a scratch folder):
#   build-fuzz/tests/fuzz/fuzz_jpeg -max_total_time=660 -max_len=65536 -print_final_stats=1 \
#       /tmp/jpeg-new tests/fuzz/corpus/jpeg
# then copy the inputs that found a fault into tests/fuzz/corpus/<target>/ with the fix, and
# keep the few small inputs that reach new edges:
#   cp -r tests/fuzz/corpus/jpeg /tmp/jpeg-kept
#   build-fuzz/tests/fuzz/fuzz_jpeg -merge=1 -use_counters=0 /tmp/jpeg-kept /tmp/jpeg-new
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${PICTOBIND_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPICTOBIND_FUZZ=ON -DPICTOBIND_BUILD_APP=OFF -DPICTOBIND_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_jpeg fuzz_settings >/dev/null

failed=0
for target in jpeg settings; do
    corpus=tests/fuzz/corpus/$target
    count=$(find "$corpus" -type f | wc -l)
    if "$build/tests/fuzz/fuzz_$target" -runs=0 "$corpus" >"$build/replay-$target.log" 2>&1; then
        echo "fuzz_$target: $count inputs replayed, no fault"
    else
        cat "$build/replay-$target.log"
        echo "fuzz_$target: a corpus input fails"
        failed=$((failed + 1))
    fi
done
[ "$failed" -eq 0 ]
