#!/usr/bin/env bash
# Checks that the batch command's time grows linearly with the number of pages:
# converts N and 4N copies of one small photo (hard links) and prints the median
# times, the time per page and the ratio of the two times, which stays near 4
# when nothing is quadratic (16 would be). Run by hand, never as a test.
#
#   bench/scaling.sh [N] [RUNS]      (default N = 2000, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-2000}
runs=${2:-3}
. bench/common.sh
exe=$build/app/pictobind

build_release pictobind
build_generator
mkdir -p "$data/scaling"
[ -f "$data/scaling/photo0000.jpg" ] || "$data/make_jpegs" photo 1 320 240 "$data/scaling"

links() { # count: a folder of that many links to the one photo
    local dir=$data/scaling/x$1
    if [ ! -f "$dir/.done" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        for i in $(seq -w 1 "$1"); do ln "$data/scaling/photo0000.jpg" "$dir/p$i.jpg"; done
        touch "$dir/.done"
    fi
}
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.3f", m}'; }

out=$data/scaling/out.pdf
declare -A med
printf '%8s %10s %14s\n' pages median_s ms_per_page
for count in "$n" $((4 * n)); do
    links "$count"
    files=("$data/scaling/x$count"/*.jpg)
    times=()
    for _ in $(seq "$runs"); do
        t=$( { /usr/bin/time -f '%e' "$exe" --batch --quiet -o "$out" "${files[@]}" >/dev/null; } 2>&1 | tail -1)
        times+=("$t"); rm -f "$out"
    done
    med[$count]=$(printf '%s\n' "${times[@]}" | median)
    printf '%8d %10s %14.3f\n' "$count" "${med[$count]}" "$(awk -v t="${med[$count]}" -v c="$count" 'BEGIN{print t*1000/c}')"
done
awk -v a="${med[$n]}" -v b="${med[$((4 * n))]}" 'BEGIN { printf "time(4N) / time(N) = %.2f (linear: 4, quadratic: 16)\n", (a > 0 ? b / a : 0) }'
