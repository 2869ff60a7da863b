#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest:
#   build/       the normal build: core, widget and desktop tests (the desktop tests start
#                X servers of their own);
#   build-asan/  the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   build-fuzz/  a bounded libFuzzer run of the picture decoder (clang, ASan, UBSan).
# QUIZ_QUICK=1 runs only the first; QUIZ_BUILD_DIR names another folder than build/ (the
# others take its name with -asan and -fuzz). scripts/debian13.sh runs the normal suite in a
# Debian 13 root.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
jobs=$(nproc)
build=${QUIZ_BUILD_DIR:-build}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure

[[ ${QUIZ_QUICK:-0} == 1 ]] && exit 0

cmake -S . -B "$build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIZ_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
cmake --build "$build-asan" -j "$jobs"
ctest --test-dir "$build-asan" --output-on-failure

cmake -S . -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIZ_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build-fuzz" -j "$jobs"
ctest --test-dir "$build-fuzz" --output-on-failure

