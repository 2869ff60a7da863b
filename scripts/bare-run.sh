#!/usr/bin/env bash
# Runs CI (.ci/run, or the command given) as a bare machine would: in a fresh root of this
# machine's Debian release made with mmdebstrap (apt, mount and nothing more), from a clean clone of
# the commit checked out here, as root, with CI=true, and with no cached root of an earlier
# run. Prints the command's output and, at the end, its status and seconds. The root is made
# in QUIZ_BARE_ROOT (default /var/tmp/interfaces-quiz-bare) and deleted at the end; it needs
# some 20 GB. Needs root, or sudo.
#
#   scripts/bare-run.sh [CMD ...]
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"
root=${QUIZ_BARE_ROOT:-/var/tmp/interfaces-quiz-bare}

if [[ $(id -u) -ne 0 ]]; then
    exec sudo --preserve-env=QUIZ_BARE_ROOT "$0" "$@"
fi
command=("$@")
[[ ${#command[@]} -eq 0 ]] && command=(.ci/run)

. /etc/os-release
read -r mirror security < <(scripts/debian-mirror.sh) || exit 1
sources=("deb ${mirror} ${VERSION_CODENAME} main" "deb ${mirror} ${VERSION_CODENAME}-updates main")
[[ $security != - ]] && sources+=("deb ${security} ${VERSION_CODENAME}-security main")

rm -rf "$root"
mmdebstrap --variant=apt --include=ca-certificates,mount "$VERSION_CODENAME" "$root" "${sources[@]}"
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
status=0
unshare --mount --propagation private -- bash -c "$inner" bash "$root" "${command[@]}" || status=$?
rm -rf "$root"
exit "$status"
