#!/usr/bin/env bash
# Builds everything twice, plainly and under AddressSanitizer + UBSan, and runs
# every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
jobs=$(nproc)

cmake -S . -B build -DPICTOBIND_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DPICTOBIND_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"

status=0
echo "== tests" && ctest --test-dir build --output-on-failure -j"$jobs" || status=1
echo "== tests under sanitizers" && ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=1
if [ -x tests/fuzz/replay.sh ]; then
    echo "== fuzz corpus replay" && tests/fuzz/replay.sh || status=1
fi
exit $status
