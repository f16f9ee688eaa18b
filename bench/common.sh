# Sourced by the benchmark scripts, from the project's top folder: where the
# data and the Release build live, and how both are made.
data=${BENCH_DATA:-$PWD/bench/data}
build=${BENCH_BUILD:-$PWD/build-bench}

build_release() { # target
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPICTOBIND_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target "$1" -j"$(nproc)" >/dev/null
}

build_generator() { # the generator of the JPEG sets, as $data/make_jpegs
    mkdir -p "$data"
    g++ -O2 -std=c++20 bench/make_jpegs.cpp -o "$data/make_jpegs" -ljpeg
}
