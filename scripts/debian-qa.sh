#!/usr/bin/env bash
# Judges the Debian package as Debian's QA does, on one release, each in a throw-away root:
# piuparts (install, remove, purge in a clean root) and autopkgtest (debian/tests, run on the
# installed package in a testbed that autopkgtest-virt-unshare unpacks from a root tarball).
#
#   scripts/debian-qa.sh bookworm|trixie|sid [DEB-DIR]
#   scripts/debian-qa.sh base bookworm|trixie|sid     only makes the release's base root
#
# The packages are those in DEB-DIR where it is given (the suite keeps its build in
# build/package; ./test.sh builds Debian 13's and unstable's as their build daemons build them,
# with scripts/sbuild.sh RELEASE DIR), beside the source package they were built from (its .dsc
# and the files it names), whose tests autopkgtest runs; else they are built for that release:
# on this machine where it runs that release, else in the Debian 13 root (scripts/debian13.sh).
# Unstable's are always given. The base root of each release is made with
# mmdebstrap from this machine's own Debian mirror and kept in /var/cache/interfaces-quiz for
# the next run (delete it to make it anew). Needs root, or sudo, and the mirror.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"
. scripts/remove-tree.sh
# Kept for sudo's re-run below, which must see the same arguments as this one.
args=("$@")
base_only=0
if [[ ${1:-} == base ]]; then
    base_only=1
    shift
fi
release=${1:?usage: scripts/debian-qa.sh [base] bookworm|trixie|sid [DEB-DIR]}
[[ $release == unstable ]] && release=sid
cache=${QUIZ_ROOTS:-/var/cache/interfaces-quiz}

. "$project/scripts/as-root.sh" "${args[@]}"
export DEBIAN_FRONTEND=noninteractive
missing=()
for tool in mmdebstrap:mmdebstrap piuparts:piuparts autopkgtest:autopkgtest newuidmap:uidmap; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The release's options land in the base root's apt configuration, which both tools keep.
. scripts/apt-sources.sh
apt_sources "$release" || exit 1
base_options=("${source_options[@]}")

# The release's base root, as a tarball both tools take.
base=$cache/$release-base.tar.gz
if [[ ! -s $base ]]; then
    echo "Making a $release base root in $base from $mirror"
    mkdir -p "$cache"
    mmdebstrap --variant=apt --dpkgopt=force-unsafe-io "${base_options[@]}" "$release" \
        "$cache/$release-base.new.tar.gz" "${sources[@]}"
    mv "$cache/$release-base.new.tar.gz" "$base"
fi
[[ $base_only == 1 ]] && exit 0

work=$(mktemp -d)
trap 'remove_tree "$work"' EXIT

# The packages, built for the release.
. /etc/os-release
if [[ -n ${2:-} ]]; then
    debs=("$2"/*.deb)
    [[ -e ${debs[0]} ]] || { echo "No package in $2" >&2; exit 1; }
elif [[ $VERSION_CODENAME == "$release" ]]; then
    DEB_BUILD_OPTIONS=nocheck scripts/build-package.sh "$work/build" >"$work/build.log" 2>&1 ||
        { tail -50 "$work/build.log"; exit 1; }
    debs=("$work"/build/*.deb)
elif [[ $release == trixie ]]; then
    mkdir -p "$project/build-debian13"
    rm -rf "$project/build-debian13/package"
    scripts/debian13.sh env DEB_BUILD_OPTIONS=nocheck scripts/build-package.sh build-debian13/package \
        >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; exit 1; }
    debs=("$project"/build-debian13/package/*.deb)
else
    echo "Builds for $VERSION_CODENAME and trixie only; give $release's packages as DEB-DIR" >&2
    exit 1
fi
program=$(printf '%s\n' "${debs[@]}" | grep -v -- -dbgsym_)
# The tests are taken from the source package beside the packages, as Debian's CI takes them,
# not from the project's folder, whose build folders autopkgtest would copy into the testbed.
dsc=$(compgen -G "$(dirname "$program")/interfaces-quiz_*.dsc" | head -1) ||
    { echo "No source package (.dsc) beside $program" >&2; exit 1; }

echo "== piuparts on $release"
# Debian 12's piuparts does not know the file Debian 13's debconf leaves.
piuparts --basetgz "$base" --distribution "$release" --mirror "$mirror main" \
    --no-eatmydata -i /var/cache/debconf/tmp.ci/ --warn-on-leftovers-after-purge \
    "$program" >"$work/piuparts.log" 2>&1 || { tail -60 "$work/piuparts.log"; exit 1; }
grep -E "PASS:|INFO: piuparts run ends" "$work/piuparts.log" | tail -3

echo "== autopkgtest on $release"
# autopkgtest-virt-unshare maps the testbed's users to subordinate ids of root's.
scripts/with-subids.sh autopkgtest --apt-upgrade --output-dir "$work/autopkgtest" "${debs[@]}" "$dsc" -- \
    unshare --release "$release" --tarball "$base"
