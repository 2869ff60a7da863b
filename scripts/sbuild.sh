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
# beside it, made from it, one with a build's Build-Depends installed for each kind of build
# (RELEASE-buildd-ARCH-PROFILES-KEY.tar.gz, below). Delete them to make them anew. Needs
# root, or sudo.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"
usage='usage: scripts/sbuild.sh RELEASE DIR [ARCH] | RELEASE --prepare'
release=${1:?$usage}
target=${2:?$usage}
host=${3:-$(dpkg --print-architecture)}
[[ $release == unstable ]] && release=sid

. "$project/scripts/as-root.sh" "$@"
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
    # No security suite: the tarball also cross-builds, with packages of two architectures.
    . scripts/apt-sources.sh
    apt_sources "$release" --no-security || exit 1
    options=(--variant=buildd --dpkgopt=force-unsafe-io "${source_options[@]}")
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

# The buildd tarball with this build's Build-Depends installed as sbuild installs them (apt,
# no recommends; fakeroot, and for a cross build the host architecture and
# crossbuild-essential), made from the buildd tarball once for each set of Build-Depends,
# release, architecture and profiles (and each way of making it), and kept beside it: sbuild then finds them installed and spends seconds where it
# spent some 100 s a build unpacking them. It holds nothing beyond them, and sbuild still
# updates and upgrades it from the archive before the build.
profiles=''
for option in "${sbuild_options[@]}"; do
    [[ $option == --profiles=* ]] && profiles=${option#--profiles=}
done
# How: in the buildd tarball unpacked, in a mount namespace of its own (the root's mounts go
# with it), as root.
recipe='
    root=$1 host=$2 native=$3 profiles=$4
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --bind /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    in_root=(chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8)
    apt=(apt-get -y -q -o APT::Install-Recommends=false)
    build_dep=()
    [[ -n $profiles ]] && build_dep+=(--build-profiles="$profiles")
    if [[ $host != "$native" ]]; then
        "${in_root[@]}" dpkg --add-architecture "$host"
        build_dep+=(--host-architecture="$host")
    fi
    "${in_root[@]}" apt-get update -q
    # What sbuild installs for every build besides the Build-Depends.
    core=(build-essential fakeroot)
    [[ $host == "$native" ]] || core+=("crossbuild-essential-$host")
    "${in_root[@]}" "${apt[@]}" install "${core[@]}"
    "${in_root[@]}" "${apt[@]}" "${build_dep[@]}" build-dep /tmp/build-deps.dsc
    "${in_root[@]}" apt-get clean
    umount "$root/etc/resolv.conf" 2>/dev/null || true'
build_fields=$(awk '/^Build-(Depends|Conflicts)(-Arch|-Indep)?:/ { field = 1; print; next } /^[^ ]/ { field = 0 } field' "$dsc")
key=$(printf '%s\n' "$release $host ${profiles:-none}" "$(stat -c '%s %Y' "$tarball")" "$build_fields" "$recipe" |
    sha256sum | cut -c1-16)
kind=$release-buildd-$host-${profiles:-default}
with_deps=$cache/${kind//,/+}-$key.tar.gz
exec 9>"$with_deps.lock"
flock 9
if [[ ! -s $with_deps ]]; then
    echo "Making the $release buildd tarball for $host with the Build-Depends installed: $with_deps"
    . scripts/remove-tree.sh
    work=$(mktemp -d "$cache/.buildd-deps.XXXXXX")
    trap 'rm -f "$config"; remove_tree "$work"; rm -f "$with_deps.new"' EXIT
    tar -C "$work" --numeric-owner -xpzf "$tarball"
    cp "$dsc" "$work/tmp/build-deps.dsc"
    unshare --mount --propagation private -- bash -euo pipefail -c "$recipe" \
        bash "$work" "$host" "$(dpkg --print-architecture)" "$profiles" >"$out/build-deps.log" 2>&1 ||
        { tail -30 "$out/build-deps.log"; echo "The Build-Depends did not install: $out/build-deps.log" >&2; exit 1; }
    rm -f "$work/tmp/build-deps.dsc"
    rm -rf "$work/var/lib/apt/lists/"*
    tar -C "$work" --numeric-owner -czf "$with_deps.new" .
    mv "$with_deps.new" "$with_deps"
    remove_tree "$work"
    trap 'rm -f "$config"' EXIT
    # Those made for other Build-Depends or an older buildd tarball are of no more use.
    for old in "$cache/${kind//,/+}-"*.tar.gz; do
        [[ $old == "$with_deps" ]] || rm -f "$old" "$old.lock"
    done
fi
exec 9>&-

status=0
# sbuild in unshare mode maps the build's users to subordinate ids, which root is given for
# this command alone (scripts/with-subids.sh).
(cd "$out" && SBUILD_CONFIG=$config "$project/scripts/with-subids.sh" sbuild --chroot-mode=unshare \
    --chroot="$with_deps" --dist="$suite" --no-run-lintian --no-run-piuparts --no-run-autopkgtest \
    --nolog "${sbuild_options[@]}" "$dsc") >"$out/build.log" 2>&1 || status=$?
# sbuild ends with 0 for a build it skipped (an architecture the package is not for): no package.
if [[ $status == 0 ]] && ! compgen -G "$out/*_$host.deb" >/dev/null; then
    echo "sbuild made no package for $host" >&2
    status=1
fi
echo "Built with sbuild in $(($(date +%s) - started)) s, status $status (log: ${target%/}/build.log)"
exit $status
