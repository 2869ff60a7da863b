#!/usr/bin/env bash
# Builds a source package as Debian's build daemons build it, with Debian's own tool: sbuild in
# unshare mode (no daemon, no schroot), on a buildd tarball of the release that mmdebstrap
# makes from this machine's own mirror with the package's Build-Depends, and keeps. Only the
# Build-Depends are installed, the build runs as sbuild's own user (not root) with the network
# cut, and DEB_BUILD_OPTIONS is passed on.
#
#   scripts/sbuild.sh RELEASE DIR [ARCH]   DIR holds the source package (.dsc); the packages,
#                                          .changes, .buildinfo and the log (build.log) land there
#
# ARCH, where it is not this machine's: cross-built for it (sbuild --host), as Debian
# cross-builds, its build-time tests run under qemu-user (scripts/qemu-binfmt.sh) unless
# DEB_BUILD_OPTIONS has nocheck.
#
# The tarballs are kept in QUIZ_ROOTS (/var/cache/interfaces-quiz), one for each kind of build:
# RELEASE-buildd-ARCH-PROFILES-KEY.tar.gz (below). Delete them to make them anew. Needs root,
# or sudo.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cd "$project"
usage='usage: scripts/sbuild.sh RELEASE DIR [ARCH]'
release=${1:?$usage}
target=${2:?$usage}
host=${3:-$(dpkg --print-architecture)}
[[ $release == unstable ]] && release=sid

. "$project/scripts/as-root.sh" "$@"
cache=${QUIZ_ROOTS:-/var/cache/interfaces-quiz}

missing=()
for tool in mmdebstrap:mmdebstrap sbuild:sbuild newuidmap:uidmap; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if ((${#missing[@]})); then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p "$cache"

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

# A buildd tarball with this build's Build-Depends installed as sbuild installs them (apt,
# no recommends; fakeroot, and for a cross build the host architecture and
# crossbuild-essential), made by mmdebstrap in one call, its hooks installing them, once for
# each set of Build-Depends, release, architecture and profiles (and each way of making it),
# and kept: sbuild then finds them installed and spends seconds where it spent some 100 s a
# build unpacking them. It holds nothing beyond them, and sbuild
# still updates and upgrades it from the archive before the build.
profiles=''
for option in "${sbuild_options[@]}"; do
    [[ $option == --profiles=* ]] && profiles=${option#--profiles=}
done
native=$(dpkg --print-architecture)
architectures=$native core=build-essential,fakeroot build_dep=''
[[ -n $profiles ]] && build_dep+=" --build-profiles=$profiles"
if [[ $host != "$native" ]]; then
    architectures+=,$host core+=,crossbuild-essential-$host build_dep+=" --host-architecture=$host"
fi
. scripts/apt-sources.sh
apt_sources "$release" --no-security || exit 1
deps_options=(--variant=buildd --architectures="$architectures" --include="$core" --dpkgopt=force-unsafe-io
    "${source_options[@]}"
    --customize-hook="copy-in $dsc /tmp"
    --customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o APT::Install-Recommends=false$build_dep build-dep /tmp/$(basename "$dsc")"
    --customize-hook='rm -f "$1"/tmp/*.dsc && chroot "$1" apt-get clean && rm -rf "$1"/var/lib/apt/lists/*')
build_fields=$(awk '/^Build-(Depends|Conflicts)(-Arch|-Indep)?:/ { field = 1; print; next } /^[^ ]/ { field = 0 } field' "$dsc")
key=$(printf '%s\n' "$release $host ${profiles:-none}" "$build_fields" "${deps_options[@]//$dsc/}" "${sources[@]}" |
    sha256sum | cut -c1-16)
kind=$release-buildd-$host-${profiles:-default}
with_deps=$cache/${kind//,/+}-$key.tar.gz
exec 9>"$with_deps.lock"
flock 9
if [[ ! -s $with_deps ]]; then
    echo "Making the $release buildd tarball for $host with the Build-Depends installed: $with_deps"
    trap 'rm -f "$config" "$with_deps.new.tar.gz"' EXIT
    mmdebstrap "${deps_options[@]}" "$release" "$with_deps.new.tar.gz" "${sources[@]}" >"$out/build-deps.log" 2>&1 ||
        { tail -30 "$out/build-deps.log"; echo "The Build-Depends did not install: $out/build-deps.log" >&2; exit 1; }
    mv "$with_deps.new.tar.gz" "$with_deps"
    trap 'rm -f "$config"' EXIT
    # Those made for other Build-Depends or another way of making them are of no more use.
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
