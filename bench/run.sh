#!/usr/bin/env bash
# Times the batch command against `cat FILES > out` on the same files, in one run,
# alternating the two and deleting each output between runs, and reports medians,
# their ratio and the batch command's peak resident memory.
#
#   bench/run.sh [RUNS]          (default 5 runs per set; 0 only builds and makes the data)
#
# The batch command is built in Release in build-bench (BENCH_BUILD); the data are
# kept in bench/data (BENCH_DATA), the output is written there too.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
runs=${1:-5}
. bench/common.sh
exe=$build/app/pictobind

build_release pictobind
build_generator

make_set() { # name kind count width height
    local dir=$data/$1
    if [ ! -f "$dir/.done" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        "$data/make_jpegs" "$2" "$3" "$4" "$5" "$dir"
        touch "$dir/.done"
    fi
}
make_set scans scan 200 2480 3508
make_set photos photo 50 4032 3024
make_set small photo 1000 640 480
# The memory check: 2,000 scans, made by repeating the 200 (hard links, no extra disk).
if [ ! -f "$data/scans2000/.done" ]; then
    rm -rf "$data/scans2000" && mkdir -p "$data/scans2000"
    for copy in $(seq 0 9); do
        for f in "$data"/scans/*.jpg; do
            ln "$f" "$data/scans2000/c${copy}_$(basename "$f")"
        done
    done
    touch "$data/scans2000/.done"
fi

[ "$runs" -gt 0 ] || exit 0

# Runs a command under /usr/bin/time, which leaves its peak resident memory (kB)
# in $data/rss, and prints the wall time from bash's clock, finer than time's.
timed() {
    local start=$EPOCHREALTIME
    /usr/bin/time -o "$data/rss" -f '%M' "$@" >/dev/null
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.4f", m}'; }

out=$data/out.pdf
echo "$(date -u '+%F %T') UTC, $runs runs per set, load average$(uptime | sed 's/.*load average//')"
printf '%-10s %6s %10s %10s %10s %7s %12s\n' set files input_MB ours_s cat_s ratio peak_RSS_MB
for set in scans photos small scans2000; do
    files=("$data/$set"/*.jpg)
    bytes=$(cat "${files[@]}" | wc -c)
    cat "${files[@]}" >/dev/null # warm the page cache
    ours=() cats=() peak=0
    for _ in $(seq "$runs"); do
        cats+=("$(timed sh -c 'cat "$@" > "$0"' "$out" "${files[@]}")")
        rm -f "$out"
        # Through sh as cat is, which then runs the program in its place: the
        # time and peak memory are the batch command's.
        ours+=("$(timed sh -c 'exe=$1 out=$2; shift 2; exec "$exe" --batch --quiet -o "$out" "$@"' \
            sh "$exe" "$out" "${files[@]}")")
        rss=$(cat "$data/rss"); [ "$rss" -gt "$peak" ] && peak=$rss
        rm -f "$out"
    done
    o=$(printf '%s\n' "${ours[@]}" | median)
    c=$(printf '%s\n' "${cats[@]}" | median)
    ratio=$(awk -v o="$o" -v c="$c" 'BEGIN { printf "%.2f", (c > 0 ? o / c : 0) }')
    printf '%-10s %6d %10.1f %10s %10s %7s %12.1f\n' "$set" "${#files[@]}" \
        "$(awk -v b="$bytes" 'BEGIN{print b/1048576}')" "$o" "$c" "$ratio" "$(awk -v k="$peak" 'BEGIN{print k/1024}')"
done
