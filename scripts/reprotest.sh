#!/usr/bin/env bash
# Two builds of the source package in SOURCE-DIR must give the same bytes: Debian's reprotest
# builds it twice on this machine (dpkg-buildpackage, without the build-time tests), the
# second build varied as Debian's reproducibility tests vary theirs, and compares the packages
# (diffoscope's report where they differ). Its work and both builds' packages go to OUTDIR.
#
#   scripts/reprotest.sh SOURCE-DIR OUTDIR
#
# Every variation of reprotest runs but one: another time (faketime), build path, environment
# variable, PATH, home, locale, time zone, umask, number of processors, kernel version
# reported (setarch), address space layout, host and domain name (a UTS namespace), and the
# order a folder lists its files in (disorderfs). Not user_group, the build as another user:
# reprotest needs sudo and a second account on the machine for it, and this run adds none to
# the machine it runs on (sbuild's builds run as sbuild's own user anyway).
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
. "$project/scripts/as-root.sh" "$@"
cd "$project"
usage='usage: scripts/reprotest.sh SOURCE-DIR OUTDIR'
source_dir=${1:?$usage}
out=$(realpath -m "${2:?$usage}")
rm -rf "$out"
mkdir -p "$out/source"
# The source package's files alone: reprotest copies the folder of the .dsc for each build.
cp "$source_dir"/interfaces-quiz_*.dsc "$source_dir"/interfaces-quiz_*.tar.* "$out/source/"
cd "$out/source"
variations=-user_group
# disorderfs is a FUSE file system: where the machine gives no /dev/fuse, the order of a
# folder's files cannot be varied, and the log says so.
if [[ ! -c /dev/fuse ]]; then
    variations+=,-fileordering
    echo "No /dev/fuse here: the order of a folder's files is not varied"
fi
env DEB_BUILD_OPTIONS=nocheck reprotest --variations="$variations" --store-dir "$out/builds" \
    interfaces-quiz_*.dsc -- null
