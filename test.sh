#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   build/            the normal build: core, widget, desktop and packaging tests through CTest
#                     (the desktop tests start X servers and compositors of their own);
#   build-asan/       the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   build-fuzz/       a bounded libFuzzer run of the picture decoder (clang, ASan, UBSan);
#   build-debian13/   the normal suite again in a Debian 13 root (scripts/debian13.sh), where
#                     this machine runs Debian 12;
#   then Debian's QA of the package each normal suite built: piuparts and autopkgtest on
#   Debian 12 and 13 (scripts/debian-qa.sh).
# The Debian 13 root and the QA's base roots are made, where they are missing, while the
# suites here run (they download; the suites compute), and kept for the next run.
# QUIZ_QUICK=1 runs only the normal build here; QUIZ_BUILD_DIR names another folder than
# build/ (the others take its name with -asan and -fuzz). Past QUIZ_QUICK it needs root or
# sudo and the machine's Debian mirror.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
jobs=$(nproc)
build=${QUIZ_BUILD_DIR:-build}
quick=${QUIZ_QUICK:-0}
. /etc/os-release

releases=("$VERSION_CODENAME")
[[ $VERSION_CODENAME != trixie ]] && releases+=(trixie)
roots=''
if [[ $quick != 1 ]]; then
    # The roots the last steps need, made in the background; this run waits for them (and
    # shows their log) before those steps, or before it ends, whichever comes first.
    # The scripts below ask sudo for root where they are not run as root: ask once, here.
    [[ $(id -u) -ne 0 ]] && sudo -v
    mkdir -p "$build"
    roots_log=$build/roots.log
    (
        set -e
        [[ $VERSION_CODENAME != trixie ]] && scripts/debian13.sh prepare
        for release in "${releases[@]}"; do
            scripts/debian-qa.sh base "$release"
        done
    ) >"$roots_log" 2>&1 &
    roots=$!
    trap '[[ -n $roots ]] && { echo "Waiting for the roots being made (log: $roots_log)"; wait "$roots" || true; }' EXIT
fi
wait_for_roots() {
    local status=0
    wait "$roots" || status=$?
    roots=''
    if [[ $status -ne 0 ]]; then
        cat "$roots_log"
        echo "Making the Debian 13 root or a base root failed (status $status)" >&2
        exit 1
    fi
}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure

[[ $quick == 1 ]] && exit 0

cmake -S . -B "$build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIZ_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
cmake --build "$build-asan" -j "$jobs"
ctest --test-dir "$build-asan" --output-on-failure

cmake -S . -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIZ_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build-fuzz" -j "$jobs"
ctest --test-dir "$build-fuzz" --output-on-failure

wait_for_roots
if [[ $VERSION_CODENAME != trixie ]]; then
    scripts/debian13.sh test
fi
scripts/debian-qa.sh "$VERSION_CODENAME" "$build/package"
if [[ $VERSION_CODENAME != trixie ]]; then
    scripts/debian-qa.sh trixie build-debian13/package
fi
