#!/usr/bin/env bash
# Runs the package's autopkgtest (debian/tests) on another architecture, as Debian's CI runs
# it there: the package of that architecture installed in a testbed of that architecture,
# every program of it under qemu-user (scripts/qemu-binfmt.sh), the desktop test included.
#
#   scripts/emulated-autopkgtest.sh ARCH DEB-DIR     e.g. arm64 build-cross/arm64
#
# DEB-DIR holds the package and the source package it was built from, whose tests are run.
# The testbed is unpacked by autopkgtest-virt-unshare from a base root of this machine's
# release and ARCH, made once with mmdebstrap from this machine's mirror and kept in
# QUIZ_ROOTS (default /var/cache/interfaces-quiz) as RELEASE-ARCH-base.tar.gz. Slow: dpkg
# installs the test's dependencies under emulation. Needs root, or sudo.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"
. scripts/remove-tree.sh
args=("$@")
arch=${1:?usage: scripts/emulated-autopkgtest.sh ARCH DEB-DIR}
debs=${2:?usage: scripts/emulated-autopkgtest.sh ARCH DEB-DIR}
. "$project/scripts/as-root.sh" "${args[@]}"
cache=${QUIZ_ROOTS:-/var/cache/interfaces-quiz}
. /etc/os-release
release=$VERSION_CODENAME
deb=$(ls "$debs"/interfaces-quiz_*_"$arch".deb | tail -1)
scripts/qemu-binfmt.sh "$arch"
# mmdebstrap checks with arch-test that the other architecture's programs run.
missing=()
for tool in mmdebstrap:mmdebstrap arch-test:arch-test autopkgtest:autopkgtest newuidmap:uidmap; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

. scripts/apt-sources.sh
apt_sources "$release" || exit 1
base=$cache/$release-$arch-base.tar.gz
if [[ ! -s $base ]]; then
    echo "Making a $release $arch base root in $base from $mirror"
    mkdir -p "$cache"
    mmdebstrap --variant=apt --architectures="$arch" --dpkgopt=force-unsafe-io "${source_options[@]}" \
        "$release" "$cache/$release-$arch-base.new.tar.gz" "${sources[@]}"
    mv "$cache/$release-$arch-base.new.tar.gz" "$base"
fi

# The tests come from the source package beside the package, as Debian's CI takes them.
dsc=$(compgen -G "$(dirname "$deb")/interfaces-quiz_*.dsc" | head -1) ||
    { echo "No source package (.dsc) beside $deb" >&2; exit 1; }
work=$(mktemp -d)
trap 'remove_tree "$work"' EXIT
started=$SECONDS
status=0
scripts/with-subids.sh autopkgtest --apt-upgrade --output-dir "$work/autopkgtest" "$deb" "$dsc" -- \
    unshare --arch "$arch" --release "$release" --tarball "$base" || status=$?
echo "autopkgtest on $arch: status $status in $(((SECONDS - started + 30) / 60)) min"
exit $status
