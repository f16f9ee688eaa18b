#!/usr/bin/env bash
# Builds the program and starts it with the given arguments (JPEG files, or --batch ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake -S . -B build -DPICTOBIND_BUILD_TESTS=OFF >/dev/null
cmake --build build --target pictobind -j"$(nproc)" >/dev/null
exec build/app/pictobind "$@"
