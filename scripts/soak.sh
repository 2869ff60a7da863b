#!/usr/bin/env bash
# Runs the normal test suite (or the tests a CTest pattern picks) again and again while every
# core is kept busy and the disk worked, as on a shared or updating machine; prints each run's
# outcome and, at the end, the failures by test. Not part of CI: it is how a test that
# depends on a lucky moment is found. CTest runs as ./test.sh runs it, a test per core.
#
#   scripts/soak.sh [RUNS [PATTERN]]     RUNS defaults to 5, PATTERN (ctest -R) to every test
#
# Built in QUIZ_BUILD_DIR (default build/); the load is stress-ng, one CPU worker per core
# and one that writes and reads files, for as long as the runs take.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
pattern=${2:-.}
build=${QUIZ_BUILD_DIR:-build}

scripts/install-deps.sh --tests
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"

scratch=$(mktemp -d)
stress-ng --cpu "$(nproc)" --hdd 1 --hdd-bytes 256M --temp-path "$scratch" --timeout 0 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null; rm -rf "$scratch"' EXIT

declare -A failures=()
passed=0
printf '%-4s %-7s %6s  %s\n' run outcome seconds failed
for run in $(seq 1 "$runs"); do
    log=$scratch/run-$run.log
    started=$SECONDS
    if ctest --test-dir "$build" -R "$pattern" --output-on-failure -j "$(nproc)" >"$log" 2>&1; then
        outcome=passed
        passed=$((passed + 1))
    else
        outcome=FAILED
    fi
    # CTest's list of failures: "  12 - desktop_look (Failed)"; skips are no failures.
    failed=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (\(Failed\|Timeout\|Not Run\|Exception\|SEGFAULT\|Subprocess aborted\).*)$/\1/p' "$log" | sort -u | tr '\n' ' ')
    for test in $failed; do
        failures[$test]=$((${failures[$test]:-0} + 1))
        cp "$log" "$build/soak-run-$run.log"
    done
    printf '%-4s %-7s %6s  %s\n' "$run" "$outcome" $((SECONDS - started)) "$failed"
done

echo "$passed of $runs runs passed"
for test in "${!failures[@]}"; do
    echo "  $test failed in ${failures[$test]} (logs: $build/soak-run-*.log)"
done
[[ $passed -eq $runs ]]
