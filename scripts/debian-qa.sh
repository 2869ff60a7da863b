#!/usr/bin/env bash
# Judges one build of the Debian package as Debian's QA does, on its release: the package's
# own checks (scripts/package-checks.sh: lintian, hardening, contents, installed and started),
# in that release's root where it is not this machine's; piuparts (install, remove, purge in a
# clean root) and autopkgtest (debian/tests, run on the installed package in a testbed that
# autopkgtest-virt-unshare unpacks from a root tarball), each in a throw-away root.
#
#   scripts/debian-qa.sh bookworm|trixie|sid DEB-DIR
#   scripts/debian-qa.sh base bookworm|trixie|sid     only makes the release's base root
#
# DEB-DIR holds the packages of one build for that release (./test.sh builds each release's
# once, as its build daemons build it: scripts/buildd-build.sh), beside the source package they
# were built from (its .dsc and the files it names), whose tests autopkgtest runs. The base
# root of each release is made with mmdebstrap from this machine's own Debian mirror and kept
# in QUIZ_ROOTS (/var/cache/interfaces-quiz) for the next run (delete it to make it anew).
# Needs root, or sudo, and the mirror.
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
release=${1:?usage: scripts/debian-qa.sh [base] bookworm|trixie|sid DEB-DIR}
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

# The packages of one build for the release.
debs=("${2:?usage: scripts/debian-qa.sh RELEASE DEB-DIR}"/*.deb)
[[ -e ${debs[0]} ]] || { echo "No package in $2" >&2; exit 1; }
program=$(printf '%s\n' "${debs[@]}" | grep -v -- -dbgsym_)
# The tests are taken from the source package beside the packages, as Debian's CI takes them,
# not from the project's folder, whose build folders autopkgtest would copy into the testbed.
dsc=$(compgen -G "$(dirname "$program")/interfaces-quiz_*.dsc" | head -1) ||
    { echo "No source package (.dsc) beside $program" >&2; exit 1; }

echo "== the package's own checks on $release"
# In the release's own root (this machine, where it runs it): its lintian, its dpkg, its X.
. /etc/os-release
if [[ $VERSION_CODENAME == "$release" ]]; then
    scripts/package-checks.sh "$2" >"$work/checks.log" 2>&1 || { tail -80 "$work/checks.log"; exit 1; }
else
    scripts/debian-root.sh "$release" scripts/package-checks.sh "$(realpath --relative-to="$project" "$2")" \
        >"$work/checks.log" 2>&1 || { tail -80 "$work/checks.log"; exit 1; }
fi
grep -E '^(Ran|OK|FAILED)' "$work/checks.log"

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
