#!/usr/bin/env bash
# Makes the Debian source package from the tree, in OUTDIR: the upstream tarball (the tree as
# git knows it, without debian/), the tree with debian/ beside it, and the source package
# (.dsc, .debian.tar.xz) made from them, as Debian's build daemons take it: every package the
# project builds is built from it with sbuild (scripts/sbuild.sh RELEASE DIR [ARCH],
# scripts/buildd-build.sh).
#
#   scripts/source-package.sh OUTDIR
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: scripts/source-package.sh OUTDIR}")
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
rm -f ./*.dsc ./*.debian.tar.*
dpkg-source -b "$top"
