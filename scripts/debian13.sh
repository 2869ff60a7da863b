#!/usr/bin/env bash
# Runs the quiz's normal test suite (or the benchmarks, or any command) in a Debian 13
# ("trixie") root, whatever release this machine runs: Qt 6.8, Liberation 2.1, Orca 48,
# mutter 48 and weston 14 as a Debian 13 desktop has them.
#
#   scripts/debian13.sh          the normal suite (QUIZ_QUICK=1 ./test.sh), built in build-debian13/
#   scripts/debian13.sh bench    bench/run.sh, built in build-debian13/
#   scripts/debian13.sh prepare  only makes the root and installs the test packages in it
#   scripts/debian13.sh soak [N] scripts/soak.sh N, built in build-debian13/
#   scripts/debian13.sh CMD ...  any command, from the project's folder inside the root
#
# The root is made with mmdebstrap from this machine's own Debian mirror and kept in
# QUIZ_DEBIAN13_ROOT (default /var/cache/interfaces-quiz/debian13) for the next run; delete
# that folder to make it anew. The project is bind-mounted into it as /src. Packages are
# installed with the network on; the build and the tests run with it cut (a network
# namespace of their own, loopback only), so their X servers, buses and Orca are the root's
# and reach nothing outside. Everything mounted lives in a mount namespace of its own and
# goes when the script ends. Needs root, or sudo.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"
root=${QUIZ_DEBIAN13_ROOT:-/var/cache/interfaces-quiz/debian13}

if [[ $(id -u) -ne 0 ]]; then
    exec sudo --preserve-env=QUIZ_DEBIAN13_ROOT,CI "$0" "$@"
fi

case "${1:-test}" in
test) command=(env QUIZ_QUICK=1 QUIZ_BUILD_DIR=build-debian13 ./test.sh) ;;
prepare) command=(true) ;;
bench) command=(env BENCH_BUILD_DIR=build-debian13 bash -c 'scripts/install-deps.sh --tests && bench/run.sh') ;;
soak) command=(env QUIZ_BUILD_DIR=build-debian13 scripts/soak.sh "${@:2}") ;;
*) command=("$@") ;;
esac

export DEBIAN_FRONTEND=noninteractive
if ! command -v mmdebstrap >/dev/null; then
    apt-get update -q
    apt-get install -y -q mmdebstrap
fi

# This machine's Debian mirrors, as its apt sources name them.
read -r mirror security < <(scripts/debian-mirror.sh) || exit 1
[[ $security == - ]] && security=''
sources=("deb ${mirror} trixie main" "deb ${mirror} trixie-updates main")
[[ -n $security ]] && sources+=("deb ${security} trixie-security main")

if [[ ! -x $root/usr/bin/apt-get ]]; then
    echo "Making a Debian 13 root in $root from ${mirror}"
    rm -rf "$root.new"
    mkdir -p "$(dirname "$root")"
    # dpkg need not sync every file of a throw-away root; the packages' documentation
    # beyond their copyright is not read by anything here.
    mmdebstrap --variant=apt --include=iproute2,ca-certificates \
        --dpkgopt=force-unsafe-io --dpkgopt='path-exclude=/usr/share/doc/*' \
        --dpkgopt='path-include=/usr/share/doc/*/copyright' \
        trixie "$root.new" "${sources[@]}"
    rm -rf "$root"
    mv "$root.new" "$root"
fi

# The root's own mounts, then the packages (network on), then the command (network cut).
inner=$(
    cat <<'INNER'
set -euo pipefail
root=$1 project=$2
shift 2
mkdir -p "$root/src"
mount --bind "$project" "$root/src"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
# As a booted system has it (systemd-tmpfiles): mutter's Xwayland will not make it itself.
install -d -m 1777 "$root/tmp/.X11-unix" "$root/tmp/.ICE-unix"
mount -t tmpfs tmpfs "$root/run"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
         HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}")
"${in_root[@]}" bash -c 'cd /src && scripts/install-deps.sh --tests'
unshare --net -- "${in_root[@]}" bash -c 'ip link set lo up && cd /src && exec "$@"' bash "$@"
INNER
)
exec unshare --mount --propagation private -- bash -c "$inner" bash "$root" "$project" "${command[@]}"
