#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The jobs and what each
# needs are pipeline.mk, which this script starts with make once it has set the run up:
#   build/            the normal build: core, widget, desktop and packaging tests through CTest
#                     (the desktop tests start X servers and compositors of their own);
#   build-asan/       the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   build-fuzz/       a bounded libFuzzer run of the picture decoder (clang, ASan, UBSan);
#   build-debian13/   the normal suite again in a Debian 13 root (scripts/debian-root.sh), where
#                     this machine runs Debian 12, its package tests judging the package built
#                     for Debian 13 as its build daemons build it (build-trixie-buildd/, with
#                     sbuild, from the run's source package, build/source/);
#   build-sid-buildd/ the package built for unstable, where an upload goes, as Debian's build
#                     daemons build it (sbuild in unshare mode: not root, only its
#                     Build-Depends, the network cut, its tests on; scripts/sbuild.sh), from
#                     that source package;
#   build-sid/        the normal suite in a Debian unstable root, its package tests judging
#                     that package rather than building another;
#   then Debian's QA of the package of each release: piuparts and autopkgtest
#   (scripts/debian-qa.sh);
#   build-cross/      the package cross-built for arm64 and s390x (big-endian), its build-time
#                     tests run under qemu-user, its window there compared pixel for pixel with
#                     this machine's (scripts/cross-build.sh; armhf, i386 and riscv64 are left
#                     to that script, and the arm64 autopkgtest to emulated-autopkgtest.sh);
#   build-web/        the quiz for web browsers (WebAssembly), built in the Debian 13 root with a
#                     Qt for the web made from Debian 13's own source (scripts/web-build.sh, which
#                     keeps that Qt), its folder in build-web/dist tried in headless Chromium by
#                     the Debian 13 suite (tests/web/test_web.py), against that suite's window;
#   build-windows/    the program for 64-bit Windows, built with MinGW and a Qt for Windows made
#                     from Debian's own source (scripts/windows-build.sh, which keeps that Qt;
#                     where it is not kept, it is built from the start at the lowest priority:
#                     about 16 minutes of both cores), its build-time tests, its window, the
#                     zip and the installer tried under Wine (tests/windows/test_windows.py).
# Each job's log is build/log/JOB.log; the run prints a timeline of their starts and ends. The
# roots are made, where they are missing, while the suites here run (they download; the
# suites compute), and kept for the next run.
# QUIZ_QUICK=1 runs only the normal build here. Past that it needs root or sudo and the
# machine's Debian mirror.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
if [[ ${QUIZ_QUICK:-0} == 1 ]]; then
    scripts/suite.sh default build
    [[ -s build/skips.log ]] && { echo "Skipped in this suite:"; cat build/skips.log; }
    exit 0
fi
scripts/install-deps.sh --windows

# Where the timeline counts from (scripts/job.sh).
QUIZ_RUN_STARTED=$(date +%s)
QUIZ_RUN_CPUS=$(awk '$1 == "Cpus_allowed_list:" { print $2 }' /proc/self/status)
QUIZ_RUN_BUSY=$(QUIZ_RUN_CPUS=$QUIZ_RUN_CPUS QUIZ_RUN_BUSY=0 scripts/job.sh --ticks)
export QUIZ_RUN_STARTED QUIZ_RUN_CPUS QUIZ_RUN_BUSY

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    # The scripts ask sudo for root where they are not run as root: ask once, here, and keep
    # the answer fresh, as sudo cannot ask in the jobs, away from the terminal. The refresher
    # ends by itself within a minute of this script.
    sudo -v
    as_root=(sudo -n)
    while sleep 60 && kill -0 $$; do sudo -n -v || exit; done </dev/null >/dev/null 2>&1 &
fi

# The graph, as a process group of its own: a failing job ends it all at once (scripts/job.sh),
# and so does an interrupt, a termination or the terminal's end here. What is left of it 30
# seconds after SIGTERM is killed. (Its processes' group is asked of ps, which also sees those
# that run as root, where kill -0 may not be allowed to.)
group=''
left() { ps -eo pgid=,stat= | awk -v group="$group" '$1 == group && $2 !~ /^Z/ { left = 1 } END { exit !left }'; }
stop() {
    [[ -n $group ]] || return 0
    "${as_root[@]}" kill -TERM -- "-$group" 2>/dev/null || kill -TERM -- "-$group" 2>/dev/null || true
    local deadline=$((SECONDS + 30))
    while left && [[ $SECONDS -lt $deadline ]]; do sleep 0.2; done
    if left; then
        echo "The run's jobs did not end on SIGTERM: killing them" >&2
        "${as_root[@]}" kill -KILL -- "-$group" 2>/dev/null || kill -KILL -- "-$group" 2>/dev/null || true
    fi
    group=''
}
for signal in HUP INT TERM; do
    # shellcheck disable=SC2064 # the signal's name is meant to be expanded here
    trap "stop; trap - $signal; kill -$signal \$\$" "$signal"
done

rm -rf build/pipeline build/log
mkdir -p build/pipeline build/log
status=0
set -m
make -f pipeline.mk -j --no-print-directory </dev/null &
set +m
group=$!
wait "$group" || status=$?
if [[ $status -ne 0 ]]; then
    stop
    exit 1
fi
group=''
# What the jobs whose output nobody waits for have to say.
tail -n 4 build/log/qa-*.log
grep -hE '^Ran [0-9]+ tests|^(OK|FAILED)' build/log/windows-tests.log || true
grep -hE '^Done [0-9]+ runs|tests passed' build/log/fuzz.log || true
tail -n 4 build/log/cross.log
scripts/job.sh --mark done
