#!/usr/bin/env bash
# Builds a source package as Debian's build daemons build it, with Debian's own tool: sbuild in
# unshare mode (no daemon, no schroot), on a buildd tarball of the release that mmdebstrap
# makes once from this machine's own mirror and keeps. Only the package's Build-Depends are
# installed, the build runs as sbuild's own user (not root) with the network cut, and
# DEB_BUILD_OPTIONS is passed on.
#
#   scripts/sbuild.sh RELEASE DIR [ARCH]   DIR holds the source package (.dsc); the packages,
#                                          .changes, .buildinfo and the log (build.log) land there
#   scripts/sbuild.sh RELEASE --prepare    only makes the tarball
#
# ARCH, where it is not this machine's: cross-built for it (sbuild --host), as Debian
# cross-builds, its build-time tests run under qemu-user (scripts/qemu-binfmt.sh) unless
# DEB_BUILD_OPTIONS has nocheck.
#
# The tarball is QUIZ_ROOTS/RELEASE-buildd.tar.gz (QUIZ_ROOTS: /var/cache/interfaces-quiz);
# delete it to make it anew. Needs root, or sudo.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"
usage='usage: scripts/sbuild.sh RELEASE DIR [ARCH] | RELEASE --prepare'
release=${1:?$usage}
target=${2:?$usage}
host=${3:-$(dpkg --print-architecture)}
[[ $release == unstable ]] && release=sid

if [[ $(id -u) -ne 0 ]]; then
    exec sudo --preserve-env=QUIZ_ROOTS,DEB_BUILD_OPTIONS,CI "$0" "$@"
fi
cache=${QUIZ_ROOTS:-/var/cache/interfaces-quiz}
tarball=$cache/$release-buildd.tar.gz

missing=()
for tool in mmdebstrap:mmdebstrap sbuild:sbuild newuidmap:uidmap; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if ((${#missing[@]})); then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Made once, by whichever run or job asks first; another that asks meanwhile waits for it.
mkdir -p "$cache"
exec 9>"$tarball.lock"
flock 9
if [[ ! -s $tarball ]]; then
    # This machine's mirror, as its apt sources name it. Unstable has no updates suite, and its
    # Release files are valid for a week where this machine's mirror may be an older snapshot:
    # only that tarball is told to take them anyway. No security suite: it carries no packages
    # for some architectures (s390x), and an amd64 library updated there would then have no
    # twin of the architecture cross-built for, which Multi-Arch: same needs.
    read -r mirror _ < <(scripts/debian-mirror.sh) || exit 1
    sources=("deb ${mirror} ${release} main")
    options=(--variant=buildd --dpkgopt=force-unsafe-io)
    if [[ $release == sid ]]; then
        options+=(--aptopt='Acquire::Check-Valid-Until "false"')
    else
        sources+=("deb ${mirror} ${release}-updates main")
    fi
    echo "Making the $release buildd tarball in $tarball from $mirror"
    mmdebstrap "${options[@]}" "$release" "$tarball.new.tar.gz" "${sources[@]}" ||
        { rm -f "$tarball.new.tar.gz"; exit 1; }
    mv "$tarball.new.tar.gz" "$tarball"
fi
exec 9>&-
[[ $target == --prepare ]] && exit 0

out=$(realpath "$target")
dsc=$(compgen -G "$out/*.dsc" | head -1) || { echo "No source package (.dsc) in $out" >&2; exit 1; }
# sbuild's own settings, for this build alone: the build as sbuild's user, not as whoever runs
# this script (root here); lintian, piuparts and autopkgtest are run apart, on their releases.
# The .changes names the suite the package's changelog names, whatever release it is built on.
debian_tar=$(compgen -G "$out/*.debian.tar.*" | head -1) || { echo "No debian.tar in $out" >&2; exit 1; }
suite=$(tar -xOf "$debian_tar" debian/changelog | dpkg-parsechangelog -l - -S Distribution)
config=$(mktemp)
trap 'rm -f "$config"' EXIT
cat >"$config" <<'EOF'
$build_user = 'sbuild';
1;
EOF
# sbuild's profiles, where they differ from its own: nocheck where the tests are left out (the
# test-only Build-Depends are not installed), and a cross build with its tests.
sbuild_options=()
if [[ $host == "$(dpkg --print-architecture)" ]]; then
    [[ ${DEB_BUILD_OPTIONS:-} == *nocheck* ]] && sbuild_options+=(--profiles=nocheck)
else
    # Its cross build takes the nocheck profile unless given the profiles; and debhelper runs
    # no build-time test of a cross build unless told that this machine can run the host's
    # programs, as qemu-user's handlers let it.
    scripts/qemu-binfmt.sh "$host"
    sbuild_options+=(--host="$host")
    if [[ ${DEB_BUILD_OPTIONS:-} == *nocheck* ]]; then
        sbuild_options+=(--profiles=cross,nocheck)
    else
        sbuild_options+=(--profiles=cross)
        export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }crossbuildcanrunhostbinaries"
    fi
fi
# As many jobs as the processors this build may use (dpkg-buildpackage would count all the
# machine's, whatever taskset or a cgroup holds the build to).
[[ " ${DEB_BUILD_OPTIONS:-} " == *" parallel="* ]] ||
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)"
started=$(date +%s)
status=0
# sbuild in unshare mode maps the build's users to subordinate ids, which root is given for
# this command alone (scripts/with-subids.sh).
(cd "$out" && SBUILD_CONFIG=$config "$project/scripts/with-subids.sh" sbuild --chroot-mode=unshare \
    --chroot="$tarball" --dist="$suite" --no-run-lintian --no-run-piuparts --no-run-autopkgtest \
    --nolog "${sbuild_options[@]}" "$dsc") >"$out/build.log" 2>&1 || status=$?
# sbuild ends with 0 for a build it skipped (an architecture the package is not for): no package.
if [[ $status == 0 ]] && ! compgen -G "$out/*_$host.deb" >/dev/null; then
    echo "sbuild made no package for $host" >&2
    status=1
fi
echo "Built with sbuild in $(($(date +%s) - started)) s, status $status (log: ${target%/}/build.log)"
exit $status
