#!/usr/bin/env bash
# Makes the Debian source package from the tree and builds it as Debian builds it, in OUTDIR:
# the upstream tarball (the tree as git knows it, without debian/), the tree with debian/
# beside it, then `dpkg-buildpackage -us -uc`: the source package, the program's package and
# its debug symbols. DEB_BUILD_OPTIONS is passed on (nocheck leaves the build-time tests out).
# With --source it makes only the source package (.dsc), for a build elsewhere: with sbuild,
# as a build daemon builds it or cross-built (scripts/sbuild.sh RELEASE OUTDIR [ARCH]).
#
#   scripts/build-package.sh [--source] OUTDIR
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
source_only=0
if [[ ${1:-} == --source ]]; then
    source_only=1
    shift
fi
out=$(realpath -m "${1:?usage: scripts/build-package.sh [--source] OUTDIR}")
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
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM dpkg-buildpackage -us -uc
