#!/usr/bin/env bash
# Builds the package for the architectures schools have, as Debian cross-builds it, with its
# build-time tests run under qemu-user, and compares its window there with this machine's:
#
#   scripts/cross-build.sh [--from DIR] OUTDIR [ARCH ...]
#                                  default ARCH: arm64 armhf i386 s390x riscv64
#
# --from DIR   a folder holding a source package and this machine's binary package built from
#              it on this machine's release (./test.sh hands over its suite's): each build
#              takes that source, and the windows on this release are compared with that
#              package's; otherwise the source package is made here and the reference built
#              with sbuild for this machine's architecture.
#
# Each architecture is cross-built as Debian cross-builds, with sbuild in unshare mode
# (scripts/sbuild.sh RELEASE DIR ARCH: the other architecture added, crossbuild-essential,
# only the Build-Depends for that architecture, the cross profile, as sbuild's user): on this
# machine's release, and riscv64 on Debian 13, the first release with it. The build-time tests
# run unless DEB_BUILD_OPTIONS has nocheck. Then, in a cross root of scripts/debian-root.sh,
# the window of that package under qemu-user is compared pixel for pixel with that of this
# machine's architecture built from the same source on the same release
# (scripts/compare-look.sh). OUTDIR (inside the project) gets a folder for each
# architecture: source package, packages, build.log, look-*.xwd; and a table at the end. The
# architectures are built side by side, each one's output in OUTDIR/ARCH.log.
# Needs root, or sudo.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"
. "$project/scripts/as-root.sh" "$@"
from=''
if [[ ${1:-} == --from ]]; then
    from=$(realpath "${2:?--from DIR}")
    shift 2
fi
out=$(realpath -m "${1:?usage: scripts/cross-build.sh [--from DIR] OUTDIR [ARCH ...]}")
shift
architectures=("$@")
[[ ${#architectures[@]} -gt 0 ]] || architectures=(arm64 armhf i386 s390x riscv64)
. /etc/os-release
native=$(dpkg --print-architecture)

release_of() {
    case $1 in
    riscv64) echo trixie ;;
    *) echo "$VERSION_CODENAME" ;;
    esac
}

# The source package, once; each build gets a copy of its own.
rm -rf "$out/source"
mkdir -p "$out/source"
if [[ -n $from ]]; then
    cp "$from"/interfaces-quiz_*.dsc "$from"/interfaces-quiz_*.tar.* "$out/source/"
else
    scripts/source-package.sh "$out/source" >"$out/source.log" 2>&1 || { cat "$out/source.log"; exit 1; }
fi
source_files() { find "$out/source" -maxdepth 1 -type f -name 'interfaces-quiz_*'; }

# This machine's architecture from the same source on each release, the reference the windows
# there are compared with: --from's package on this machine's release, else built here first.
declare -A reference=()
for arch in "${architectures[@]}"; do
    release=$(release_of "$arch")
    [[ -n ${reference[$release]:-} ]] && continue
    if [[ -n $from && $release == "$VERSION_CODENAME" ]] && compgen -G "$from/interfaces-quiz_*_$native.deb" >/dev/null; then
        reference[$release]=$from
        continue
    fi
    reference[$release]=$out/reference-$release
    if ! compgen -G "$out/reference-$release/interfaces-quiz_*_$native.deb" >/dev/null; then
        rm -rf "$out/reference-$release"
        mkdir -p "$out/reference-$release"
        source_files | xargs cp -t "$out/reference-$release"
        DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
            scripts/sbuild.sh "$release" "$out/reference-$release" >/dev/null ||
            { echo "The $native reference did not build: $out/reference-$release/build.log" >&2; exit 1; }
    fi
done

# One architecture: built, its tests' outcome read from its log, its window compared; its row
# of the table in its folder's row file. Fails where any of the three did.
one_architecture() {
    local arch=$1 release dir started built=no tests=- look=- build_minutes look_started
    release=$(release_of "$arch")
    dir=$out/$arch
    rm -rf "$dir"
    mkdir -p "$dir"
    source_files | xargs cp -t "$dir"
    started=$SECONDS
    echo "== $arch on $release"
    if scripts/sbuild.sh "$release" "$dir" "$arch"; then
        built=yes
    fi
    tests=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/build.log" | tail -1 |
        sed -E 's/[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)/\2 run, \1 failed/') || true
    [[ -n $tests ]] || tests='not run'
    build_minutes=$(((SECONDS - started + 30) / 60))
    if [[ $built == yes ]]; then
        cp "${reference[$release]}"/interfaces-quiz_*_"$native".deb "$dir/"
        look_started=$SECONDS
        if scripts/debian-root.sh --cross "$arch" "$release" look "$dir" >"$dir/look.log" 2>&1; then
            look="pixel-identical"
        else
            look="differs (look.log)"
        fi
        tail -3 "$dir/look.log"
        look="$look, $(((SECONDS - look_started + 30) / 60)) min"
    fi
    printf '%-8s %-9s %-5s %-22s %-4s %s\n' "$arch" "$release" "$built" "$tests" "$build_minutes" "$look" >"$dir/row"
    [[ $built == yes && $tests != *", 0 failed" && $tests != 'not run' ]] && return 1
    # A build whose tests did not run proves them nothing, unless nocheck asked for that.
    [[ $built == yes && $tests == 'not run' && " ${DEB_BUILD_OPTIONS:-} " != *" nocheck "* ]] && return 1
    [[ $built == yes && $look == pixel-identical* ]]
}

# The architectures side by side: each runs mostly one process at a time (the installs, the
# tests under qemu-user, the window), so together they keep the processors busy. Each one's
# output in OUTDIR/ARCH.log, shown when all have ended.
pids=()
for arch in "${architectures[@]}"; do
    one_architecture "$arch" >"$out/$arch.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!architectures[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$out/${architectures[$i]}.log"
done

printf '\n%-8s %-9s %-5s %-22s %-4s %s\n' architecture release built "build-time tests" min "window against $native"
for arch in "${architectures[@]}"; do
    cat "$out/$arch/row" 2>/dev/null || printf '%-8s (no row: %s)\n' "$arch" "$out/$arch.log"
done
exit $status
