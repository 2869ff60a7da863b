#!/usr/bin/env bash
# One job of the test run's graph (pipeline.mk): what make does not do for it.
#
#   scripts/job.sh JOB NAME COMMAND ...   runs COMMAND with its output in build/log/JOB.log,
#                                         a timeline line at its start and end
#   scripts/job.sh --mark TEXT            a timeline line alone
#   scripts/job.sh --ticks                where the timeline's busy time counts from
#
# The timeline gives each line's time since the run began and the processor time the run's
# processors have spent busy since then, all together (from /proc/stat: a minute of it is one
# core busy for a minute), where the time they were left idle shows; ./test.sh sets where it
# counts from (QUIZ_RUN_STARTED, QUIZ_RUN_BUSY, QUIZ_RUN_CPUS). Its processors are those it
# may run on (taskset or a cgroup may hold it to some): another run on the others is not
# counted.
#
# Where COMMAND fails, the job shows its log's tail and ends the whole run at once: make would
# let the jobs that run beside it end first, which can take half an hour. It sends SIGTERM to
# the run's process group (make and every job: ./test.sh starts make as a group of its own),
# as root where it is not, as some jobs run under sudo, which passes on no signal from its
# own process group; ./test.sh kills what is left 30 seconds later.
set -uo pipefail
cd "$(dirname "$0")/.."

# A job started by hand, not by ./test.sh, counts from its own start.
: "${QUIZ_RUN_STARTED:=$(date +%s)}" "${QUIZ_RUN_CPUS:=$(awk '$1 == "Cpus_allowed_list:" { print $2 }' /proc/self/status)}"
busy_ticks() {
    awk -v list="$QUIZ_RUN_CPUS" '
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
mark() {
    local elapsed=$(($(date +%s) - QUIZ_RUN_STARTED)) busy
    busy=$((($(busy_ticks) - QUIZ_RUN_BUSY) / $(getconf CLK_TCK)))
    printf '[%3d:%02d busy %3d:%02d] %s\n' $((elapsed / 60)) $((elapsed % 60)) $((busy / 60)) $((busy % 60)) "$*"
}

: "${QUIZ_RUN_BUSY:=$(busy_ticks)}"
if [[ ${1:-} == --ticks ]]; then
    busy_ticks
    exit 0
fi
if [[ ${1:-} == --mark ]]; then
    shift
    mark "$*"
    exit 0
fi
[[ $# -ge 3 ]] || { echo "usage: scripts/job.sh JOB NAME COMMAND ... | --mark TEXT | --ticks" >&2; exit 2; }
id=$1 name=$2
shift 2
log=build/log/$id.log
mkdir -p build/log
mark "start: $name (log: $log)"
# The job's own builds (ninja, make, dpkg-buildpackage) take their processors as their own
# scripts say, not from this make's command line.
status=0
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL "$@" </dev/null >"$log" 2>&1 || status=$?
if [[ $status -eq 0 ]]; then
    mark "end: $name"
    exit 0
fi
trap '' TERM
# The first job to fail ends the run; those it ends then only say so.
if ! mkdir build/log/.failed 2>/dev/null; then
    mark "stopped: $name"
    exit 1
fi
tail -100 "$log"
mark "FAILED: $name (status $status; its log: $log)"
echo "$id" >build/log/.failed/job
group=$(ps -o pgid= -p $$ | tr -d ' ')
if [[ $(id -u) -eq 0 ]]; then
    kill -TERM -- "-$group"
else
    sudo -n kill -TERM -- "-$group" 2>/dev/null || kill -TERM -- "-$group"
fi
exit 1
