#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   build/            the normal build: core, widget, desktop and packaging tests through CTest
#                     (the desktop tests start X servers and compositors of their own);
#   build-asan/       the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   build-fuzz/       a bounded libFuzzer run of the picture decoder (clang, ASan, UBSan);
#   build-debian13/   the normal suite again in a Debian 13 root (scripts/debian13.sh), where
#                     this machine runs Debian 12, its package tests judging the package built
#                     for Debian 13 as its build daemons build it (build-trixie-buildd/, with
#                     sbuild, from the run's source package, build/source/);
#   then Debian's QA of the package built for each of the two: piuparts and autopkgtest on
#   Debian 12 and 13 (scripts/debian-qa.sh);
#   build-sid-buildd/ the package built for unstable, where an upload goes, as Debian's build
#                     daemons build it (sbuild in unshare mode: not root, only its
#                     Build-Depends, the network cut, its tests on; scripts/sbuild.sh), from
#                     that source package; lintian and Debian's QA there;
#   build-sid/        the normal suite in a Debian unstable root, its package tests judging
#                     that package rather than building another;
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
# The first three suites run one after another, unstable's beside Debian 13's (on Debian 13,
# after the ASan suite); everything else
# beside them, as jobs with their logs in build/ (docs/development.md says which beside
# which). The roots are made, where they are missing, while the suites here run (they
# download; the suites compute), and kept for the next run.
# QUIZ_QUICK=1 runs only the normal build here; QUIZ_BUILD_DIR names another folder than
# build/ (the others take its name with -asan and -fuzz). Past QUIZ_QUICK it needs root or
# sudo and the machine's Debian mirror.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
jobs=$(nproc)
build=${QUIZ_BUILD_DIR:-build}
quick=${QUIZ_QUICK:-0}
[[ $quick == 1 ]] || scripts/install-deps.sh --windows
. /etc/os-release

releases=("$VERSION_CODENAME")
cross_architectures=(arm64 s390x)
[[ $VERSION_CODENAME != trixie ]] && releases+=(trixie)
# Jobs that run beside the suites, each with its log; the run waits for them (and shows the
# log of one that failed) before it ends, unless it is interrupted or terminated: then it ends
# them at once. Each job is a process group of its own (set -m): a signal to the group reaches
# all it started, and sudo, which gets it too, passes it on to its root command only when it
# comes from outside the process group sudo runs in.
declare -A job_pid=() job_log=()
# The run's timeline: each step's start and end in minutes since the run began, and the
# processor time its processors have spent busy since then, all together (from /proc/stat: a
# minute of it is one core busy for a minute), where the time they were left idle shows. Its
# processors are those it may run on (Cpus_allowed_list: all of the machine's, unless
# taskset or a cgroup holds it to some); another run on the others is not counted.
started=$SECONDS
tick=$(getconf CLK_TCK)
allowed_cpus=$(awk '$1 == "Cpus_allowed_list:" { print $2 }' /proc/self/status)
busy_ticks() {
    awk -v list="$allowed_cpus" '
        BEGIN {
            n = split(list, ranges, ",")
            for (i = 1; i <= n; i++) {
                m = split(ranges[i], ends, "-")
                for (cpu = ends[1]; cpu <= ends[m]; cpu++)
                    counted["cpu" cpu] = 1
            }
        }
        # user nice system idle iowait irq softirq steal: all but idle and iowait
        $1 in counted { busy += $2 + $3 + $4 + $7 + $8 + $9 }
        END { print busy + 0 }' /proc/stat
}
busy_started=$(busy_ticks)
mark() {
    local elapsed=$((SECONDS - started)) busy=$((($(busy_ticks) - busy_started) / tick))
    printf '[%3d:%02d busy %3d:%02d] %s\n' $((elapsed / 60)) $((elapsed % 60)) $((busy / 60)) $((busy % 60)) "$*"
}
current_step=''
# Each job that has ended by now, waited for: one that failed ends the run here, at the start
# of the next step, not at the end where the run waits for it. (Its process is gone from /proc
# once the shell has reaped it; kill -0 cannot tell, as a job may run as root.)
check_jobs() {
    local name
    for name in "${!job_pid[@]}"; do
        [[ -d /proc/${job_pid[$name]} ]] || wait_for "$name"
    done
}
step() {
    check_jobs
    current_step=$1
    shift
    mark "start: $current_step"
    "$@"
    mark "end: $current_step"
    current_step=''
}
# The skips of every suite, each suite's in its build folder: a test file that passed with a
# test skipped in it passes in CTest, which keeps its output to itself.
skip_logs=()
suite() {
    local dir=$1
    shift
    mkdir -p "$dir"
    : >"$dir/skips.log"
    QUIZ_SKIP_LOG=$PWD/$dir/skips.log "$@"
}
as_root=()
# Each job leaves its status in a file when it ends, for a job that needs it to end first
# (await_jobs).
job_status_file() { echo "$(realpath -m "$build")/.job-status-${1// /-}"; }
start_job() {
    local name=$1 log=$2
    shift 2
    mark "$name started in the background (log: $log)"
    local status_file
    status_file=$(job_status_file "$name")
    rm -f "$status_file"
    set -m
    # (An EXIT trap, not "|| status=$?", which would turn set -e off inside the command; a
    # signal that ends the job is its status too, where the EXIT trap alone would say 0.)
    local write_status
    printf -v write_status 'echo $? >%q' "$status_file"
    {
        # shellcheck disable=SC2064 # the file's name is meant to be expanded here
        trap "$write_status" EXIT
        trap 'exit 129' HUP
        trap 'exit 130' INT
        trap 'exit 143' TERM
        "$@"
    } </dev/null >"$log" 2>&1 &
    set +m
    job_pid[$name]=$!
    job_log[$name]=$log
}
# Inside a job: waits until the jobs named have ended; fails if one of them failed (the run
# then ends at its next step, or where it waits for either).
await_jobs() {
    local name file
    for name in "$@"; do
        file=$(job_status_file "$name")
        until [[ -s $file ]]; do sleep 2; done
        if [[ $(<"$file") != 0 ]]; then
            tail -100 "${job_log[$name]}" >&2
            echo "$name failed: its log is ${job_log[$name]}" >&2
            return 1
        fi
        echo "$name has ended"
    done
}
wait_for() {
    local name=$1 status=0
    # Waited for already, by check_jobs at a step's start: it ended well.
    [[ -v job_pid[$name] ]] || return 0
    wait "${job_pid[$name]}" || status=$?
    unset "job_pid[$name]"
    if [[ $status -ne 0 ]]; then
        tail -100 "${job_log[$name]}"
        echo "$name failed (status $status); its log: ${job_log[$name]}" >&2
        exit 1
    fi
    mark "$name ended (in the background)"
}
# Whether a process of a job's group still runs (ended ones wait as zombies until the system
# reaps them); ps also sees those that run as root, where kill -0 may not be allowed to.
job_left() {
    if command -v ps >/dev/null; then
        ps -eo pgid=,stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/ { left = 1 } END { exit !left }'
    else
        kill -0 -- "-$1" 2>/dev/null
    fi
}
# Ends the jobs: SIGTERM to each job's process group, then SIGKILL to what is left after 30
# seconds. Sent as root where this script is not: sudo without a pty leaves its command and
# the command's children in the job's group, and passes the signal on to the command alone.
stop_jobs() {
    local name pgid deadline=$((SECONDS + 30))
    for name in "${!job_pid[@]}"; do
        pgid=${job_pid[$name]}
        echo "Stopping $name (log: ${job_log[$name]})" >&2 || true
        "${as_root[@]}" kill -TERM -- "-$pgid" 2>/dev/null || kill -TERM -- "-$pgid" 2>/dev/null || true
    done
    for name in "${!job_pid[@]}"; do
        pgid=${job_pid[$name]}
        while job_left "$pgid" && [[ $SECONDS -lt $deadline ]]; do
            sleep 0.2
        done
        if job_left "$pgid"; then
            echo "$name did not end on SIGTERM: killing process group $pgid" >&2 || true
            "${as_root[@]}" kill -KILL -- "-$pgid" 2>/dev/null || kill -KILL -- "-$pgid" 2>/dev/null || true
        fi
        wait "$pgid" 2>/dev/null || true
        unset "job_pid[$name]"
    done
}
keep_sudo=''
end_keep_sudo() {
    [[ -z $keep_sudo ]] || kill -- "-$keep_sudo" 2>/dev/null || true
    keep_sudo=''
}
# An interrupt, a termination or the terminal's end (which reaches this process group, not
# the jobs') ends the jobs, then this script by the same signal, after which the EXIT trap
# need not run.
for signal in HUP INT TERM; do
    # shellcheck disable=SC2064 # the signal's name is meant to be expanded here
    trap "stop_jobs; end_keep_sudo; trap - $signal; kill -$signal \$\$" "$signal"
done
# A failure ends the run at once: what runs beside it is stopped, not waited for.
on_exit() {
    local status=$?
    if [[ $status -ne 0 ]]; then
        [[ -n $current_step ]] && mark "FAILED: $current_step (status $status)" >&2
        stop_jobs
    fi
    end_keep_sudo
}
trap on_exit EXIT

if [[ $quick != 1 ]]; then
    if [[ $(id -u) -ne 0 ]]; then
        # The scripts below ask sudo for root where they are not run as root: ask once, here,
        # and keep the answer fresh, as sudo cannot ask in the jobs, away from the terminal.
        # The refresher, a process group of its own for end_keep_sudo, also ends by itself
        # within a minute of this script.
        sudo -v
        as_root=(sudo -n)
        set -m
        while sleep 60 && kill -0 $$; do sudo -n -v || exit; done </dev/null >/dev/null 2>&1 &
        set +m
        keep_sudo=$!
    fi
    mkdir -p "$build"
    # The roots the last steps need are made while the suites here run: they download, the
    # suites compute.
    make_roots() {
        if [[ $VERSION_CODENAME != trixie ]]; then
            scripts/debian13.sh prepare
            scripts/sbuild.sh trixie --prepare
        fi
        for release in "${releases[@]}"; do
            scripts/debian-qa.sh base "$release"
        done
    }
    start_job roots "$build/roots.log" make_roots
    # Those of the last steps, beside them.
    make_more_roots() {
        scripts/debian-root.sh sid prepare
        scripts/sbuild.sh sid --prepare
        scripts/debian-qa.sh base sid
    }
    start_job "more roots" "$build/more-roots.log" make_more_roots
fi

# The suites compile through ccache (packages-test.txt installs it), which keeps what it
# compiled for the next run: in ~/.cache/ccache, so inside a root's suite in that root. It
# takes the paths below the project's folder as relative, and does not count the folder
# itself, so a clean clone elsewhere finds what an earlier one compiled (its debug
# information may name that clone's folder). The package builds never use it: they are built
# as Debian builds them.
compile_cache=()
if command -v ccache >/dev/null; then
    compile_cache=(-DCMAKE_C_COMPILER_LAUNCHER="env;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=true;ccache"
        -DCMAKE_CXX_COMPILER_LAUNCHER="env;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=true;ccache")
fi

if [[ $quick != 1 ]]; then
    # The fuzzer runs for a fixed time on one core, from the start: the suite here leaves
    # processors idle while its desktops wait (at its priority, as what the fuzzer finds
    # grows with the processor time it gets).
    fuzz_run() {
        cmake --preset fuzz -B "$build-fuzz" "${compile_cache[@]}" >/dev/null
        cmake --build "$build-fuzz" -j "$jobs"
        ctest --test-dir "$build-fuzz" --output-on-failure
    }
    start_job "fuzz run" "$build/fuzz.log" fuzz_run
    # The Windows program, from the start too: Qt for Windows first where it is not kept (the
    # longest build: at the lowest priority, on what the suites leave), then the program (at
    # a lower priority than the suites' desktops), then tried under Wine on an X server of its
    # own, with Debian's own Python, whose modules packages-test.txt installs.
    windows_job() {
        nice -n 19 scripts/windows-build.sh --libraries >"$build/windows-libraries.log" 2>&1 ||
            { tail -100 "$build/windows-libraries.log"; echo "The libraries for Windows failed" >&2; return 1; }
        nice -n 10 scripts/windows-build.sh build-windows/dist &&
            suite build-windows env WINEPREFIX="$PWD/build-windows/wine" /usr/bin/python3 tests/windows/test_windows.py \
                build-windows/dist
    }
    start_job windows "$build/windows.log" windows_job
    # The quiz for web browsers, built in the Debian 13 root once it is made (Qt for the web
    # first where it is not kept), for the Debian 13 suite's web tests, which compare it with
    # that suite's window (the same Qt).
    web_job() {
        [[ $VERSION_CODENAME == trixie ]] || await_jobs roots
        nice -n 5 scripts/web-build.sh build-web/dist
    }
    start_job web "$build/web.log" web_job
    # The source package, made once from the tree: every package build of the run is built
    # from it, the first suite's own too (QUIZ_SOURCE_FROM), so that none waits for another.
    make_source() {
        scripts/build-package.sh --source "$build/source" >"$build/source.log" 2>&1 ||
            { cat "$build/source.log"; return 1; }
    }
    step "the source package" make_source
    # A release's package built as its build daemons build it (sbuild), from that source
    # package, in build-RELEASE-buildd/, with no compiler warning in its log. Lintian judges it
    # (its source too) in that release's suite, whose package tests take it, and so do
    # piuparts and autopkgtest: each is built once. Debian 13's (on Debian 13 the first suite
    # builds it) and unstable's, from the start, beside the first suite and the ASan suite, at
    # the priority the second argument gives: the sooner a suite needs it, the higher (Debian
    # 13's when the ASan suite ends; unstable's later).
    buildd_build() {
        local dir=build-$1-buildd niceness=$2
        rm -rf "$dir"
        mkdir -p "$dir"
        cp "$build"/source/interfaces-quiz_*.dsc "$build"/source/interfaces-quiz_*.tar.* "$dir/"
        nice -n "$niceness" scripts/sbuild.sh "$1" "$dir" ||
            { tail -80 "$dir/build.log"; echo "The $1 buildd build failed: $dir/build.log" >&2; return 1; }
        if grep -En '^[^ ]+:[0-9]+:[0-9]+: warning:' "$dir/build.log"; then
            echo "The $1 buildd build has compiler warnings: $dir/build.log" >&2
            return 1
        fi
    }
    if [[ $VERSION_CODENAME != trixie ]]; then
        start_job "buildd build, trixie" "$build/buildd-trixie.log" buildd_build trixie 5
    fi
    start_job "buildd build, sid" "$build/buildd-sid.log" buildd_build sid 10
fi

normal_suite() {
    # The web tests run in the Debian 13 suite, whose Qt the web build's is: in a Debian 13
    # root the folder is named (QUIZ_WEB_DIST), on Debian 13 itself it is waited for.
    local web=${QUIZ_WEB_DIST:-}
    if [[ $quick != 1 && $VERSION_CODENAME == trixie ]]; then
        await_jobs web
        web=build-web/dist
    fi
    # The build has no compiler warning: one fails it (the presets: CMakePresets.json).
    cmake --preset default -B "$build" -DQUIZ_WEB_DIST="${web:+$PWD/$web}" "${compile_cache[@]}" >/dev/null
    cmake --build "$build" -j "$jobs"
    # Past QUIZ_QUICK its package is built from the run's source package.
    local source_from=()
    [[ $quick == 1 ]] || source_from=(env QUIZ_SOURCE_FROM="$build/source")
    suite "$build" "${source_from[@]}" ctest --test-dir "$build" --output-on-failure -j "$jobs"
}
step "the suite, $VERSION_CODENAME" normal_suite

if [[ $quick == 1 ]]; then
    [[ -s $build/skips.log ]] && { echo "Skipped in this suite:"; cat "$build/skips.log"; }
    exit 0
fi
skip_logs+=("$build/skips.log")

# The other architectures, from the run's source package, and the package the suite here built
# from it for this machine's architecture as the reference their windows are compared with
# (both in its package folder): from here on,
# beside the suites that follow, which mostly wait on their desktops, the cross builds
# computing under emulation at the lowest priority of the jobs the suites wait for (at that of
# the package builds, they kept Debian 13's from its suite for two and a half minutes); their
# buildd tarball and cross roots first, where they are missing.
cross_builds() {
    scripts/sbuild.sh "$VERSION_CODENAME" --prepare
    for arch in "${cross_architectures[@]}"; do
        scripts/debian-root.sh --cross "$arch" "$VERSION_CODENAME" prepare
    done
    nice -n 15 scripts/cross-build.sh --from "$build/package" build-cross "${cross_architectures[@]}"
}
start_job "cross builds" "$build/cross.log" cross_builds

asan_suite() {
    cmake --preset asan -B "$build-asan" "${compile_cache[@]}" >/dev/null
    cmake --build "$build-asan" -j "$jobs"
    suite "$build-asan" ctest --test-dir "$build-asan" --output-on-failure -j "$jobs"
}
step "the suite under ASan and UBSan" asan_suite
skip_logs+=("$build-asan/skips.log")

step "the roots of Debian's QA" wait_for roots
# Unstable: its suite and its QA, once its package is built and its roots are made, beside
# the Debian 13 suite where there is one (not beside the ASan suite: the unstable suite's
# desktops, as the Debian 13 suite's, mostly wait, the ASan suite computes). Two builds of the
# package are compared on $VERSION_CODENAME alone.
sid_suite() {
    await_jobs "more roots" "buildd build, sid"
    scripts/debian-root.sh sid env QUIZ_QUICK=1 QUIZ_BUILD_DIR=build-sid QUIZ_SECOND_BUILD=0 \
        QUIZ_PACKAGE_FROM=build-sid-buildd ./test.sh
}
start_job "suite, sid" "$build/suite-sid.log" sid_suite
sid_qa() {
    await_jobs "more roots" "buildd build, sid"
    scripts/debian-qa.sh sid build-sid-buildd
}
start_job "QA on sid" "$build/qa-sid.log" sid_qa
if [[ $VERSION_CODENAME != trixie ]]; then
    # Debian's QA of the package built here needs nothing of the Debian 13 suite's: beside it.
    start_job "QA on $VERSION_CODENAME" "$build/qa.log" scripts/debian-qa.sh "$VERSION_CODENAME" "$build/package"
    # Debian 13's package is built once, as its build daemons build it; the Debian 13 suite's
    # package tests and its QA judge that one.
    step "the buildd build, trixie" wait_for "buildd build, trixie"
    trixie_package=build-trixie-buildd
    start_job "QA on trixie" "$build/qa-trixie.log" scripts/debian-qa.sh trixie "$trixie_package"
    debian13_build="build-debian13"
    step "the web build" wait_for web
    # Two builds of the package are compared here, on $VERSION_CODENAME, and not again.
    step "the suite, trixie" scripts/debian13.sh env QUIZ_QUICK=1 QUIZ_BUILD_DIR="$debian13_build" QUIZ_SECOND_BUILD=0 \
        QUIZ_PACKAGE_FROM="$trixie_package" QUIZ_WEB_DIST=build-web/dist ./test.sh
    skip_logs+=("$debian13_build/skips.log")
else
    trixie_package=$build/package
    start_job "QA on trixie" "$build/qa-trixie.log" scripts/debian-qa.sh trixie "$trixie_package"
fi

step "the roots of unstable" wait_for "more roots"
step "the buildd build, sid" wait_for "buildd build, sid"
step "the suite, sid" wait_for "suite, sid"
grep -E '^\[ *[0-9]+:[0-9]+ busy ' "$build/suite-sid.log" || true
skip_logs+=(build-sid/skips.log)
# No suite needs what the jobs still running make: their ends are waited for last.
if [[ $VERSION_CODENAME != trixie ]]; then
    step "Debian's QA, $VERSION_CODENAME" wait_for "QA on $VERSION_CODENAME"
    tail -20 "$build/qa.log"
fi
step "Debian's QA, sid" wait_for "QA on sid"
tail -20 "$build/qa-sid.log"
step "Debian's QA, trixie" wait_for "QA on trixie"
tail -20 "$build/qa-trixie.log"
step "the Windows program" wait_for windows
grep -E '^Ran [0-9]+ tests|^(OK|FAILED)' "$build/windows.log" || true
step "the fuzz run" wait_for "fuzz run"
grep -E '^Done [0-9]+ runs|tests passed' "$build/fuzz.log" || true
step "the cross builds" wait_for "cross builds"
tail -4 "$build/cross.log"

# Every skip, with its reason. The screenshot comparison may skip only on a release whose
# drawing software did not draw docs/screenshot.png (the picture says which), the comparison
# of two package builds on the releases other than this machine's; under CI every other skip
# is a check that did not run, and fails the run.
skipped=$(cat "${skip_logs[@]}" build-windows/skips.log 2>/dev/null || true)
if [[ -n $skipped ]]; then
    echo "Skipped:"
    printf '%s\n' "$skipped"
fi
unexpected=$(printf '%s\n' "$skipped" | grep -v '^$' |
    grep -v '^test_screenshot.py .*: docs/screenshot.png was drawn with ' |
    grep -v '^test_package.py .*: two builds are compared on one release only' || true)
# Each suite's skip log that has no skip of the screenshot comparison: at least one must.
compared=0
for log in "${skip_logs[@]}"; do
    grep -q '^test_screenshot.py ' "$log" 2>/dev/null || compared=$((compared + 1))
done
if [[ ${CI:-} == true ]]; then
    if [[ -n $unexpected ]]; then
        echo "Under CI every check must run; these did not:" >&2
        printf '%s\n' "$unexpected" >&2
        exit 1
    fi
    if [[ $compared -eq 0 ]]; then
        echo "No suite compared the window with docs/screenshot.png: make it anew (scripts/screenshot.py)" >&2
        exit 1
    fi
fi
mark "done"
