#!/usr/bin/env bash
# Builds the benchmarks and prints their tables: checks at scale and picture decoding
# (Google Benchmark, offscreen), then start-up, memory and idle on Xvfb with openbox.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target bench_quiz bench_minimal startup_probe interfaces-quiz
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -r)"
build/bench/bench_quiz --benchmark_repetitions=${BENCH_REPETITIONS:-5} --benchmark_report_aggregates_only=true
/usr/bin/python3 bench/startup.py build "${STARTUP_RUNS:-15}"
