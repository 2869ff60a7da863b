#!/usr/bin/env bash
# Makes the Debian roots the tests run in, of any release and architecture, and runs a command
# in one: the normal suite in a Debian 13 or unstable root whatever this machine runs, or the
# window of a package cross-built for another architecture (scripts/sbuild.sh builds packages)
# compared with this machine's.
#
#   scripts/debian-root.sh [--cross ARCH] RELEASE [ROOT-ARCH] [COMMAND ...]
#
# RELEASE    a Debian codename: bookworm, trixie, sid (unstable)
# ROOT-ARCH  the root's own architecture where it is not this machine's (arm64, s390x ...);
#            its programs then run under qemu-user (scripts/qemu-binfmt.sh)
# --cross A  a root of this machine's architecture that can also install packages of
#            architecture A; every command runs in a throw-away layer over it, so each starts
#            from the same root
#
# COMMAND, in a suite root (no option):
#   test          the normal suite (scripts/suite.sh), built in QUIZ_BUILD_DIR
#                 (default build-debian13 in the Debian 13 root, build-RELEASE[-ARCH] in others)
#   prepare       only makes the root and installs the test packages in it
#   bench         bench/run.sh; soak [N]: scripts/soak.sh N
#   web OUTDIR [--floor]  the quiz built for web browsers into OUTDIR (scripts/web-build.sh), Qt for
#                 the web kept in QUIZ_ROOTS/web, which the root sees at the same path
#   uia CMD ...   CMD with Wine and MinGW-w64 installed too (packages-uia.txt): the UI
#                 Automation tests, which need Debian 13's Wine 10
#   CMD ...       any command, from the project's folder inside the root
# COMMAND, in a cross root:
#   look DIR      the window of DIR's package for A, run under qemu-user, and
#                 that of DIR's package for this machine's architecture, on one Xvfb each, their
#                 screenshots compared pixel for pixel (scripts/compare-look.sh)
#   prepare       only makes the root
#   CMD ...       any command, as root, from the project's folder
#
# Each root is made once with mmdebstrap from this machine's own Debian mirror
# (scripts/apt-sources.sh) and kept in QUIZ_ROOTS (default /var/cache/interfaces-quiz):
# RELEASE[-ARCH], RELEASE-cross-A, the Debian 13 suite root in debian13; delete one to make
# it anew. The packages the roots download are kept
# in QUIZ_ROOTS/apt-NAME, NAME the root's. The project is bind-mounted as /src. Packages are installed with
# the network on; builds and tests run with it cut (a network namespace of their own, loopback
# only). Everything mounted lives in a mount namespace of its own and goes when the script
# ends. Needs root, or sudo.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"
. scripts/remove-tree.sh
usage='usage: scripts/debian-root.sh [--cross ARCH] RELEASE [ROOT-ARCH] [COMMAND ...]'

. "$project/scripts/as-root.sh" "$@"
cache=${QUIZ_ROOTS:-/var/cache/interfaces-quiz}

kind=suite cross=''
case "${1:-}" in
--cross) kind=cross cross=${2:?$usage} && shift 2 ;;
esac
release=${1:?$usage}
shift
[[ $release == unstable ]] && release=sid
native=$(dpkg --print-architecture)
arch=$native
if [[ -n ${1:-} ]] && dpkg-architecture -L | grep -qx -- "$1"; then
    arch=$1
    shift
fi
[[ $kind == cross && $arch != "$native" ]] && { echo "A cross root is of this machine's architecture" >&2; exit 1; }

suffix=''
[[ $arch != "$native" ]] && suffix=-$arch
case $kind in
suite)
    name=$release$suffix
    [[ $release == trixie && -z $suffix ]] && name=debian13
    root=$cache/$name
    ;;
cross) name=$release-cross-$cross && root=$cache/$name ;;
esac

online=true
if [[ $kind == suite ]]; then
    build=${QUIZ_BUILD_DIR:-build-$name}
    case "${1:-test}" in
    test) command=(scripts/suite.sh default "$build") ;;
    prepare) command=(true) ;;
    web) online='scripts/web-build.sh --prepare' command=(scripts/web-build.sh --in-root "${2:?web OUTDIR}" "${@:3}") ;;
    uia) online='scripts/install-deps.sh --uia' command=("${@:2}") ;;
    bench) command=(env BENCH_BUILD_DIR="$build" bench/run.sh) ;;
    soak) command=(env QUIZ_BUILD_DIR="$build" scripts/soak.sh "${@:2}") ;;
    *) command=("$@") ;;
    esac
else
    case "${1:-prepare}" in
    prepare) command=(true) ;;
    look)
        out=$(realpath -m "${2:?look DIR: the folder that holds the packages}")
        [[ $out == "$project"/* && -n $cross ]] || { echo "look: a folder inside the project, in a cross root" >&2; exit 1; }
        command=(look "${out#"$project"/}")
        ;;
    *) command=("$@") ;;
    esac
fi

export DEBIAN_FRONTEND=noninteractive
# mmdebstrap checks with arch-test that a root of another architecture can run.
tools=(mmdebstrap)
[[ $arch != "$native" ]] && tools+=(arch-test)
for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        apt-get update -q
        apt-get install -y -q --no-install-recommends "$tool"
    fi
done
# Programs of another architecture run under qemu-user: in a root of that architecture, and in
# a cross root for the window of its package.
if [[ $arch != "$native" ]]; then
    scripts/qemu-binfmt.sh "$arch"
elif [[ $kind == cross ]]; then
    scripts/qemu-binfmt.sh "$cross"
fi

# A cross root installs packages of two architectures: no security suite (scripts/apt-sources.sh).
. scripts/apt-sources.sh
apt_sources "$release" $([[ $kind == cross ]] && echo --no-security) || exit 1

if [[ ! -x $root/usr/bin/apt-get ]]; then
    echo "Making the $name root in $root from ${mirror}"
    options=(--architectures="$arch" --dpkgopt=force-unsafe-io)
    # The packages' documentation beyond their copyright is read by nothing here.
    options+=(--dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-include=/usr/share/doc/*/copyright')
    options+=("${source_options[@]}")
    case $kind in
    suite) options+=(--variant=apt --include=iproute2,ca-certificates) ;;
    cross) options+=(--variant=apt --architectures="$native,$cross" --include=iproute2) ;;
    esac
    remove_tree "$root.new"
    mkdir -p "$cache"
    mmdebstrap "${options[@]}" "$release" "$root.new" "${sources[@]}"
    remove_tree "$root"
    mv "$root.new" "$root"
fi
mkdir -p "$cache/apt-$name"

# The root's own mounts (over a throw-away layer for cross roots), then the
# packages (network on), then the command (network cut).
inner=$(
    cat <<'INNER'
set -euo pipefail
root=$1 project=$2 kind=$3 cross=$4 archives=$5 web=$6 online=$7
shift 7
. "$project/scripts/remove-tree.sh"
if [[ $kind != suite ]]; then
    # The layer goes however the command ends; its mounts first, and never through one left.
    layer=$(mktemp -d "$root.layer.XXXXXX")
    trap 'umount -R "$layer/root" 2>/dev/null || true; remove_tree "$layer"' EXIT
    mkdir "$layer/upper" "$layer/work" "$layer/root"
    mount -t overlay overlay -o "lowerdir=$root,upperdir=$layer/upper,workdir=$layer/work" "$layer/root"
    root=$layer/root
fi
mkdir -p "$root/src"
mount --bind "$project" "$root/src"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
# As a booted system has it (systemd-tmpfiles): mutter's Xwayland will not make it itself.
install -d -m 1777 "$root/tmp/.X11-unix" "$root/tmp/.ICE-unix"
mount -t tmpfs tmpfs "$root/run"
mount --bind "$archives" "$root/var/cache/apt/archives"
mkdir -p "$root$web"
mount --bind "$web" "$root$web"
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
         HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" QUIZ_WEB_CACHE="$web")
offline=(unshare --net -- "${in_root[@]}" bash -c 'ip link set lo up && cd /src && exec "$@"' bash)
if [[ $kind == suite ]]; then
    # One job at a time installs into a root; another that starts meanwhile waits, then finds
    # nothing missing (apt would refuse it the lock).
    flock "$root.install-lock" "${in_root[@]}" bash -c "cd /src && scripts/install-deps.sh --tests && $online"
    exec "${offline[@]}" "$@"
fi
if [[ $1 == look ]]; then
    # The emulated package installed with its libraries, the native one's libraries beside
    # them and its files unpacked apart (the two are not co-installable); then, offline, the
    # two windows compared.
    out=$2
    native_deb=$(cd "$root/src/$out" && ls interfaces-quiz_*_"$(dpkg --print-architecture)".deb | tail -1)
    cross_deb=$(cd "$root/src/$out" && ls interfaces-quiz_*_"$cross".deb | tail -1)
    "${in_root[@]}" apt-get update -q
    "${in_root[@]}" apt-get install -y -q --no-install-recommends xvfb x11-apps x11-utils "/src/$out/$cross_deb"
    "${in_root[@]}" bash -c 'apt-get satisfy -y -q --no-install-recommends "$(dpkg-deb -f "$1" Depends)" &&
        dpkg-deb -x "$1" /opt/native' bash "/src/$out/$native_deb"
    # Not exec'd: the layer is removed when this shell ends.
    "${offline[@]}" scripts/compare-look.sh /opt/native/usr/bin/interfaces-quiz /usr/bin/interfaces-quiz \
        "$out/look"
    exit
fi
"${in_root[@]}" bash -c 'cd /src && exec "$@"' bash "$@"
INNER
)
mkdir -p "$cache/web"
exec unshare --mount --propagation private -- bash -c "$inner" bash "$root" "$project" "$kind" "$cross" \
    "$cache/apt-$name" "$cache/web" "$online" "${command[@]}"
