#!/usr/bin/env bash
# Times the preview of a 4032 x 3024 photo against a full-size decode of it
# (bench/preview.cpp), on a photo of the benchmark's photo set.
#
#   bench/preview.sh [RUNS]          (default 9 runs; data kept in bench/data)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
. bench/common.sh

build_release platform
build_generator
mkdir -p "$data/preview"
[ -f "$data/preview/photo0000.jpg" ] || "$data/make_jpegs" photo 1 4032 3024 "$data/preview"
g++ -O2 -std=c++20 -I. bench/preview.cpp "$build/platform/libplatform.a" -ljpeg -o "$data/preview/preview"
"$data/preview/preview" "$data/preview/photo0000.jpg" "$runs"
