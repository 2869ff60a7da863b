#!/usr/bin/env bash
# Lets this machine run programs of other Debian architectures under qemu-user: enables the
# kernel's binfmt_misc handler of each one named, with the F flag, so that the kernel opens
# the emulator once, now, and the handler works inside every root and user namespace, where
# no qemu is installed. The handlers are written to the kernel here, as systemd-binfmt would
# write them at boot: no service is started, which a CI machine may not allow.
#
#   scripts/qemu-binfmt.sh ARCH ...    arm64 armhf armel i386 s390x riscv64 ppc64el mips64el loong64
#
# The emulators are Debian 13's qemu-user-static (qemu 10), from a small root kept in
# QUIZ_ROOTS/qemu-trixie (default /var/cache/interfaces-quiz), whatever this machine runs:
# Debian 12's qemu 7.2 fails the clone(CLONE_VM | CLONE_VFORK) with which QProcess starts a
# program. A handler already enabled with the F flag is left as it is, whoever enabled it.
# Needs root.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
. "$project/scripts/remove-tree.sh"
cache=${QUIZ_ROOTS:-/var/cache/interfaces-quiz}
root=$cache/qemu-trixie
[[ $# -gt 0 ]] || { echo "usage: scripts/qemu-binfmt.sh ARCH ..." >&2; exit 2; }
. "$project/scripts/as-root.sh" "$@"

# One at a time: the root is made once, by whichever asks first; another waits, then finds it.
mkdir -p "$cache"
exec 9>"$root.lock"
flock 9
if [[ ! -x $root/usr/bin/qemu-aarch64 ]]; then
    . "$project/scripts/apt-sources.sh"
    apt_sources trixie --no-security || exit 1
    echo "Making the qemu-user root in $root from $mirror"
    remove_tree "$root.new"
    mkdir -p "$cache"
    mmdebstrap --variant=essential --include=qemu-user-static --dpkgopt=force-unsafe-io \
        --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-include=/usr/share/doc/*/copyright' \
        trixie "$root.new" "${sources[@]}"
    mv "$root.new" "$root"
fi

binfmt=/proc/sys/fs/binfmt_misc
mountpoint -q "$binfmt" || mount -t binfmt_misc binfmt_misc "$binfmt"

for arch in "$@"; do
    case $arch in
    arm64) cpu=aarch64 ;;
    armhf | armel) cpu=arm ;;
    ppc64el) cpu=ppc64le ;;
    loong64) cpu=loongarch64 ;;
    i386 | s390x | riscv64 | mips64el) cpu=$arch ;;
    *) echo "No qemu-user handler known for $arch" >&2 && exit 1 ;;
    esac
    entry=$binfmt/qemu-$cpu
    if [[ -e $entry ]] && grep -qx enabled "$entry" && grep -q '^flags:.*F' "$entry"; then
        continue
    fi
    [[ -e $entry ]] && echo -1 >"$entry" # enabled without F: useless inside a root
    # Debian's qemu leaves out the handler of a machine's own 32-bit sibling (i386 on amd64),
    # which the kernel may run itself; where it does not (no IA-32 emulation), qemu must.
    if [[ $cpu == i386 ]]; then
        line=':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:'
        line+='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'
        line+='/usr/libexec/qemu-binfmt/i386-binfmt-P:OPF'
    else
        line=$(<"$root/usr/lib/binfmt.d/qemu-$cpu.conf")
    fi
    [[ $line == *:OPF ]] || { echo "Unexpected handler for $cpu: $line" >&2; exit 1; }
    # Written from inside the qemu root, so that the kernel opens the emulator found there.
    unshare --mount --propagation private -- /bin/sh -c \
        'mount -t proc proc "$1/proc" && mount -t binfmt_misc binfmt_misc "$1/proc/sys/fs/binfmt_misc" &&
         chroot "$1" /bin/sh -c "printf \"%s\\n\" \"\$1\" > /proc/sys/fs/binfmt_misc/register" sh "$2"' \
        sh "$root" "$line"
    echo "qemu-user handler for $arch enabled ($("$root/usr/bin/qemu-$cpu" --version | head -1))"
done
