#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time.
#   scripts/fuzz.sh [SECONDS]   each target for SECONDS (default 20)
#   scripts/fuzz.sh --ci        all targets in a minute or two, with a fixed seed and a fixed
#                               number of runs, so that CI gives the same answer every time
#   scripts/fuzz.sh --long      every target to 10,000,000 runs, four at a time (a night on
#                               four processors), from a second build without the sanitizers
#                               (several times as fast; crashes, hangs and the targets' own
#                               checks still show); the corpus grows in the build folder, so a
#                               later run goes on from there. HARVIX_FUZZ_JOBS sets how many run
#                               at once, HARVIX_FUZZ_RUNS the runs, HARVIX_FUZZ_HOURS (or
#                               HARVIX_FUZZ_SECONDS) the most time one target may take (8 h),
#                               HARVIX_FUZZ_UNTIL a time (as date -d reads it) when all end.
#                               HARVIX_FUZZ_TARGETS (names, space-separated) runs only those;
#                               HARVIX_FUZZ_FORK=N runs each with N workers (libFuzzer's -fork,
#                               which counts their runs together), for a slow target on spare
#                               processors.
#                               The slowest start first. Each target's runs, coverage and
#                               findings go to <build>/logs/long-summary.txt as they end.
# Corpora and findings stay in the build folder (build-fuzz, or $HARVIX_FUZZ_BUILD); the small
# seeds in fuzz/corpus/<target>/ are read, never written. Exits non-zero when a target finds
# something; the input that did it is in <build>/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
ci=0
long=0
long_runs=${HARVIX_FUZZ_RUNS:-10000000}
long_jobs=${HARVIX_FUZZ_JOBS:-4}
long_seconds=${HARVIX_FUZZ_SECONDS:-$((${HARVIX_FUZZ_HOURS:-8} * 3600))}
long_until=
[ -n "${HARVIX_FUZZ_UNTIL:-}" ] && long_until=$(date -d "$HARVIX_FUZZ_UNTIL" +%s)
case "${1:-}" in
    --ci) ci=1 ;;
    --long) long=1 ;;
    "") ;;
    *[!0-9]* | 0)
        echo "usage: $0 [SECONDS per target | --ci | --long]" >&2
        exit 2
        ;;
    *) seconds=$1 ;;
esac

build=${HARVIX_FUZZ_BUILD:-build-fuzz}

scripts/install-deps.sh clang-14 libclang-rt-14-dev
configure() { # folder, sanitizers ON or OFF
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DHARVIX_BUILD_FUZZ=ON -DHARVIX_FUZZ_SANITIZE="$2" -DHARVIX_BUILD_TESTS=OFF >/dev/null
    cmake --build "$1" --target fuzz_all
}
configure "$build" ON
# Every target the build makes, also those added later.
mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x \
    -printf '%f\n' | sort)
if [ -n "${HARVIX_FUZZ_TARGETS:-}" ]; then
    read -r -a chosen <<<"$HARVIX_FUZZ_TARGETS"
    for target in "${chosen[@]}"; do
        [[ " ${targets[*]} " == *" $target "* ]] || { echo "no fuzz target $target" >&2; exit 2; }
    done
    targets=("${chosen[@]}")
fi
runner=$build
if ((long)); then
    runner=$build-fast
    configure "$runner" OFF
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Settings that make a slow target's runs cheaper in the long run: smaller inputs.
long_limits() {
    case "$1" in
        # It packs and reads each input several times over.
        fuzz_textreader) echo -max_len=512 ;;
        fuzz_inisettings) echo -max_len=1024 ;;
        # Each input is a tree made and removed again; a quarter of the nodes still makes
        # trees deeper than the descriptors it may open.
        fuzz_folderwalk) echo -max_len=256 ;;
    esac
}

# Runs one target; prints its line of the summary.
run_target() {
    local target=$1 corpus="$build/corpus/$1" artifacts="$build/artifacts/$1"
    local log="$build/logs/$1.log" status=0 started=$SECONDS
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    local seeds=()
    [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
    local limit=(-max_total_time="$seconds")
    if ((ci)); then
        case "$target" in
            fuzz_urlscanner) limit=(-seed=1 -runs=150000) ;;
            fuzz_inisettings) limit=(-seed=1 -runs=12000) ;;
            fuzz_bookmarks) limit=(-seed=1 -runs=20000) ;;
            # It packs and reads each input several times over: slow per run.
            fuzz_textreader) limit=(-seed=1 -runs=250) ;;
            fuzz_cliopts | fuzz_desktoplink) limit=(-seed=1 -runs=30000) ;;
            # Files made, changed and walked on every run.
            fuzz_follower) limit=(-seed=1 -runs=20000) ;;
            fuzz_folderwalk) limit=(-seed=1 -runs=8000) ;;
            fuzz_merge) limit=(-seed=1 -runs=40000) ;;
            # Each run writes, syncs and reads back a file and its journal.
            fuzz_journal) limit=(-seed=1 -runs=20000) ;;
            *) limit=(-seed=1 -runs=250000) ;;
        esac
    elif ((long)); then
        local most=$long_seconds
        if [ -n "$long_until" ]; then
            most=$((long_until - $(date +%s) < most ? long_until - $(date +%s) : most))
            if ((most <= 0)); then
                echo "$target: not run, the time given ran out first"
                return 0
            fi
        fi
        # shellcheck disable=SC2207
        limit=(-runs="$long_runs" -max_total_time="$most" $(long_limits "$target"))
        [ -n "${HARVIX_FUZZ_FORK:-}" ] && limit+=(-fork="$HARVIX_FUZZ_FORK")
    fi
    "$runner/fuzz/$target" "${limit[@]}" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
    local runs cov ft
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    # With workers (-fork) only the running total is printed, on the lines "#RUNS: cov: ...".
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -n 1)
    cov=$(grep -a -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -a -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    local took=$((SECONDS - started))
    if [ "$status" -eq 0 ]; then
        echo "$target: ${runs:-?} runs in ${took} s, coverage ${cov:-?} edges (${ft:-?}" \
            "features), nothing found (corpus: $(ls "$corpus" | wc -l) inputs)"
    else
        echo "$target: FAILED after ${runs:-?} runs (exit $status); log $log, input in $artifacts/"
        grep -a -E '^(==[0-9]+==ERROR|SUMMARY|[A-Za-z].*: got|.*expected)' "$log" | head -n 20 || true
        return 1
    fi
}

failed=()
if ((long)); then
    summary="$build/logs/long-summary.txt"
    results="$build/logs/long"
    rm -rf "$results"
    mkdir -p "$results"
    echo "long run from $(date -u '+%F %R') UTC, $long_jobs at once, up to $long_runs runs each" \
        >>"$summary"
    # The slowest (runs a second without the sanitizers, one processor each, as cut down
    # above: about 2,700, 4,200, 4,400 and 5,700) start first, so that the quick ones fill in
    # beside them; with an end time the quick ones go first, so that as many as can reach the
    # runs asked for, and the slow ones take the time that is left.
    slow=(fuzz_textreader fuzz_inisettings fuzz_folderwalk fuzz_follower)
    first=() last=()
    for target in "${slow[@]}"; do
        [[ " ${targets[*]} " == *" $target "* ]] && first+=("$target")
    done
    for target in "${targets[@]}"; do
        [[ " ${slow[*]} " == *" $target "* ]] || last+=("$target")
    done
    ordered=("${first[@]}" "${last[@]}")
    [ -n "$long_until" ] && ordered=("${last[@]}" "${first[@]}")
    for target in "${ordered[@]}"; do
        while (($(jobs -rp | wc -l) >= long_jobs)); do
            wait -n || true
        done
        (
            run_target "$target" >"$results/$target.txt" 2>&1 || true
            tee -a "$summary" <"$results/$target.txt"
        ) &
    done
    wait
    mapfile -t failed < <(cat "$results"/*.txt | grep -a -o '^fuzz_[a-z0-9_]*: FAILED' |
        cut -d: -f1 | sort -u)
else
    for target in "${targets[@]}"; do
        run_target "$target" || failed+=("$target")
    done
fi

if ((${#failed[@]})); then
    echo "fuzzing found problems in: ${failed[*]}" >&2
    exit 1
fi
