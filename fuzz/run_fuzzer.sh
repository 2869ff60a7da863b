#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SEED CORPUS-DIR SECONDS: a bounded fuzzing run seeded with the picture.
# Exits non-zero on any crash, sanitizer report or leak.
set -euo pipefail
fuzzer=$1 seed=$2 corpus=$3 seconds=$4
mkdir -p "$corpus"
cp -f "$seed" "$corpus/seed.jpg"
exec "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=131072 \
    -print_final_stats=1 "$corpus"
