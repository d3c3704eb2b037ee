#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded time.
#   scripts/fuzz.sh [SECONDS]   each target for SECONDS (default 20)
#   scripts/fuzz.sh --ci        all targets in a minute or two, with a fixed seed and a fixed
#                               number of runs, so that CI gives the same answer every time
#   scripts/fuzz.sh --long      each target for 10,000,000 runs (hours in all); the corpus
#                               grows in the build folder, so a later run goes on from there
# Corpora and findings stay in the build folder (build-fuzz, or $HARVIX_FUZZ_BUILD); the small
# seeds in fuzz/corpus/<target>/ are read, never written. Exits non-zero when a target finds
# something; the input that did it is in <build>/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
ci=0
long=0
long_runs=10000000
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

targets=(fuzz_urlscanner fuzz_inisettings fuzz_shortcutpath fuzz_bookmarks fuzz_textreader
    fuzz_cliopts fuzz_desktoplink)
build=${HARVIX_FUZZ_BUILD:-build-fuzz}

scripts/install-deps.sh clang-14 libclang-rt-14-dev
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHARVIX_BUILD_FUZZ=ON -DHARVIX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_all

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    seeds=()
    [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
    status=0
    limit=(-max_total_time="$seconds")
    if ((ci)); then
        case "$target" in
            fuzz_urlscanner) limit=(-seed=1 -runs=150000) ;;
            fuzz_inisettings) limit=(-seed=1 -runs=12000) ;;
            fuzz_bookmarks) limit=(-seed=1 -runs=20000) ;;
            # It packs and reads each input several times over: slow per run.
            fuzz_textreader) limit=(-seed=1 -runs=250) ;;
            fuzz_cliopts | fuzz_desktoplink) limit=(-seed=1 -runs=30000) ;;
            *) limit=(-seed=1 -runs=250000) ;;
        esac
    elif ((long)); then
        limit=(-runs="$long_runs")
    fi
    "$build/fuzz/$target" "${limit[@]}" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        echo "$target: ${runs:-?} runs, nothing found (corpus: $(ls "$corpus" | wc -l) inputs)"
    else
        failed+=("$target")
        echo "$target: FAILED after ${runs:-?} runs (exit $status); log $log, input in $artifacts/"
        grep -a -E '^(==[0-9]+==ERROR|SUMMARY|[A-Za-z].*: got|.*expected)' "$log" | head -n 20 || true
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing found problems in: ${failed[*]}" >&2
    exit 1
fi
