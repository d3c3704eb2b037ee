#!/bin/bash
# The window benchmark: generates a log with DISTINCT different addresses (once; it is kept in
# the temp folder), times harvix-cli on it and runs bench_window on it under the offscreen platform.
#
#   bench/window.sh [DISTINCT] [BUILD_DIR] [-- bench_window options, e.g. --font "DejaVu Sans"]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
distinct=${1:-1000000}
build=${2:-$here/../build-bench}
shift $(( $# < 2 ? $# : 2 ))
[[ ${1:-} == -- ]] && shift

# About 400 bytes of log per distinct address leaves room for every one of them to appear.
size=$(( distinct * 420 / 1048576 + 1 ))M
log=${TMPDIR:-/tmp}/harvix-bench-$size-$distinct.log
if [[ ! -f $log ]]; then
    echo "generating $log ..."
    python3 "$here/genlog.py" "$size" "$distinct" "$log"
fi
cat "$log" > /dev/null # from the page cache, as the other benchmarks
sync # an earlier run's files (the saving step writes 100,000) are not written out meanwhile
# harvix-cli on the same file, for the window's Open to be put beside: plain, and with the counts
# and first places the window keeps too.
if [[ -x $build/harvix-cli ]]; then
    for args in "" "-c -n"; do
        for _ in 1 2 3; do
            start=$(date +%s%N)
            # shellcheck disable=SC2086
            "$build/harvix-cli" $args "$log" > /dev/null
            echo "harvix-cli ${args:-(plain)}: $(( ($(date +%s%N) - start) / 1000000 )) ms"
        done
    done
fi
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/bench_window" "$log" "$@"
