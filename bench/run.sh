#!/usr/bin/env bash
# Builds the benchmarks and prints their tables: checks at scale, picture decoding and long pastes
# (Google Benchmark, offscreen), then start-up, memory and idle on Xvfb with openbox.
# BENCH_BUILD_DIR names the build directory (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD_DIR:-build}
scripts/install-deps.sh --tests
# The tests' frame probe too: the start-up figures use their X session.
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" -j 2 \
    --target bench_quiz bench_paste bench_minimal startup_probe check_instructions interfaces-quiz frame_probe
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -r)"
# Repetitions interleaved in random order, so that a busy spell on a shared machine falls on
# all benchmarks alike rather than on whichever ran then.
"$build"/bench/bench_quiz --benchmark_repetitions=${BENCH_REPETITIONS:-5} --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
# Pasting one long line (of words, and one unbroken run) into the result box, then a check.
"$build"/bench/bench_paste
# Inside a session bus, as on any desktop: without one, Qt's accessibility bridge has libdbus
# launch a bus for every program started, which adds its own ~20 ms to every figure.
dbus-run-session -- /usr/bin/python3 bench/startup.py "$build" "${STARTUP_RUNS:-31}"

echo
echo "Instructions per check (Callgrind, 1 000 checks)"
echo
echo "| lines already in the box | instructions per check |"
echo "|---|---|"
for lines in 1000 100000; do
    out=$(mktemp)
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" \
        "$build"/bench/check_instructions "$lines" >/dev/null 2>&1
    total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
    rm -f "$out"
    echo "| $lines | $((total / 1000)) |"
done
