#!/usr/bin/env bash
# Runs CI (.ci/run, or the command given) as a bare machine would: in a fresh root of this
# machine's Debian release made with mmdebstrap (apt, mount and nothing more), from a clean clone of
# the commit checked out here, as root, with CI=true, and with no cached root of an earlier
# run. Prints the command's output and, at the end, its status and seconds. The root is made
# in a new folder below QUIZ_BARE_PARENT (default /var/tmp) and deleted at the end; it needs
# some 20 GB. Needs root, or sudo. QUIZ_BARE_KEEP names toolkits this machine keeps that the
# root is handed, and nothing else: "windows" (/var/cache/interfaces-quiz/windows: the
# libraries built for Windows, Qt's build, the longest step, among them, and their source
# packages), "web" (Qt and libjpeg-turbo for the web), or both, "windows,web"; the figure then
# is that of a machine that has built them once.
#
#   scripts/bare-run.sh [CMD ...]
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"

. "$project/scripts/as-root.sh" "$@"
command=("$@")
[[ ${#command[@]} -eq 0 ]] && command=(.ci/run)
kept=()
keep=${QUIZ_BARE_KEEP:-}
for toolkit in ${keep//,/ }; do
    case $toolkit in
    windows | web) kept+=("/var/cache/interfaces-quiz/$toolkit") ;;
    *) echo "QUIZ_BARE_KEEP names windows, web or both, not $toolkit" >&2; exit 1 ;;
    esac
    [[ -d ${kept[-1]} ]] || { echo "QUIZ_BARE_KEEP: nothing kept in ${kept[-1]}" >&2; exit 1; }
done

# The root is deleted as root: it is a folder this script makes, never a path it is given.
parent=$(realpath -e -- "${QUIZ_BARE_PARENT:-/var/tmp}")
if [[ ! -d $parent || $parent == *[[:space:]\\]* ]]; then
    echo "QUIZ_BARE_PARENT must name a folder, with no blank or backslash in its path: $parent" >&2
    exit 1
fi
root=$(mktemp -d "$parent/interfaces-quiz-bare.XXXXXX")
. "$project/scripts/remove-tree.sh"
trap 'remove_tree "$root" || exit 1' EXIT
trap 'exit 1' HUP INT TERM

. /etc/os-release
. scripts/apt-sources.sh
apt_sources "$VERSION_CODENAME" || exit 1

# mmdebstrap mounts the host's /sys, /proc and device nodes in the root while it works: in a
# mount namespace of its own they go with it, however it ends.
unshare --mount --propagation private -- \
    mmdebstrap --variant=apt --include=ca-certificates,mount "$VERSION_CODENAME" "$root" "${sources[@]}"
for toolkit in "${kept[@]}"; do
    mkdir -p "$root$toolkit"
    # Under the lock a build of them holds, so that none is half made.
    flock "$toolkit/.lock" cp -a "$toolkit"/. "$root$toolkit/"
done
git clone --quiet --no-hardlinks "$project" "$root/src"
git -C "$root/src" checkout --quiet "$(git rev-parse HEAD)"

inner=$(
    cat <<'INNER'
set -euo pipefail
root=$1
shift
# The root becomes this mount namespace's / (pivot_root, not chroot: the kernel refuses a user
# namespace, which autopkgtest's testbed needs, to a chrooted process), as a machine's / is.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/run"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mkdir -p "$root/.old-root"
cd "$root"
pivot_root . .old-root
cd /
umount -l /.old-root
rmdir /.old-root
start=$(date +%s)
status=0
/usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM=dumb CI=true bash -c 'cd /src && exec "$@"' bash "$@" || status=$?
echo "bare run: status=$status seconds=$(($(date +%s) - start))"
exit "$status"
INNER
)
# The root's mounts, /sys and /dev among them, are made in a private mount namespace and so
# never show in this one, where the root is deleted.
status=0
unshare --mount --propagation private -- bash -c "$inner" bash "$root" "${command[@]}" || status=$?
exit "$status"
