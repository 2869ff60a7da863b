#!/usr/bin/env bash
# Makes the Debian source package from the tree and builds it as Debian builds it, in OUTDIR:
# the upstream tarball (the tree as git knows it, without debian/), the tree with debian/
# beside it, then `dpkg-buildpackage -us -uc`: the source package, the program's package and
# its debug symbols. DEB_BUILD_OPTIONS is passed on (nocheck leaves the build-time tests out).
# With --source it makes only the source package (.dsc), for a build elsewhere: with sbuild,
# as a build daemon builds it or cross-built (scripts/sbuild.sh RELEASE OUTDIR [ARCH]). With
# --from DIR it makes none, and builds the source package in DIR instead, as a rebuild of it
# is made: unpacked in OUTDIR (dpkg-source -x), then the binaries alone
# (dpkg-buildpackage -b), their .changes beside the source package. No display and no
# compiler launcher of the caller's reach the build, as none reach a build daemon's.
#
#   scripts/build-package.sh [--source | --from DIR] OUTDIR
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
usage='usage: scripts/build-package.sh [--source | --from DIR] OUTDIR'
source_only=0
case ${1:-} in
--source)
    source_only=1
    shift
    ;;
--from)
    from=${2:?$usage}
    out=$(realpath -m "${3:?$usage}")
    dsc=$(compgen -G "$from/interfaces-quiz_*.dsc" | head -1) || { echo "No source package (.dsc) in $from" >&2; exit 1; }
    mkdir -p "$out"
    # The source package's files, copied as the package builds of ./test.sh copy them.
    cp -p -t "$out" "$dsc" "$from"/interfaces-quiz_*.tar.*
    cd "$out"
    rm -rf interfaces-quiz-[0-9]*/
    dpkg-source -x "$(basename "$dsc")"
    cd interfaces-quiz-[0-9]*/
    exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER dpkg-buildpackage -us -uc -b
    ;;
esac
out=$(realpath -m "${1:?$usage}")
upstream=$(dpkg-parsechangelog -l "$project/debian/changelog" -S Version)
upstream=${upstream%-*}
top=interfaces-quiz-$upstream
# The tarball's files are dated as the changelog's last entry: reproducible, and what a
# build from the unpacked source package installs is not dated 1970 (lintian's
# package-contains-ancient-file, as Debian's build daemons unpack it).
stamp=$(dpkg-parsechangelog -l "$project/debian/changelog" -S Timestamp)

rm -rf "${out:?}/$top"
mkdir -p "$out/$top"
# Tracked files and new ones that are not ignored; a file deleted but not yet committed is left out.
(cd "$project" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -f $file ]] && printf '%s\0' "$file"; done |
    xargs -0 cp --parents -p -t "$out/$top")
tar -C "$out" --sort=name --mtime=@"$stamp" --owner=0 --group=0 --numeric-owner --exclude="$top/debian" \
    -cJf "$out/interfaces-quiz_$upstream.orig.tar.xz" "$top"
cd "$out"
if [[ $source_only == 1 ]]; then
    rm -f ./*.dsc ./*.debian.tar.*
    dpkg-source -b "$top"
    exit
fi
cd "$top"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER dpkg-buildpackage -us -uc
