#!/usr/bin/env bash
# A release's package built as its build daemons build it (scripts/sbuild.sh), from the source
# package in SOURCE-DIR, into build-RELEASE-buildd/, with no compiler warning in its log.
#
#   scripts/buildd-build.sh RELEASE SOURCE-DIR
set -euo pipefail
cd "$(dirname "$0")/.."
release=${1:?usage: scripts/buildd-build.sh RELEASE SOURCE-DIR}
dir=build-$release-buildd
rm -rf "$dir"
mkdir -p "$dir"
cp "${2:?usage: scripts/buildd-build.sh RELEASE SOURCE-DIR}"/interfaces-quiz_*.dsc "$2"/interfaces-quiz_*.tar.* "$dir/"
scripts/sbuild.sh "$release" "$dir" ||
    { tail -80 "$dir/build.log"; echo "The $release buildd build failed: $dir/build.log" >&2; exit 1; }
if grep -En '^[^ ]+:[0-9]+:[0-9]+: warning:' "$dir/build.log"; then
    echo "The $release buildd build has compiler warnings: $dir/build.log" >&2
    exit 1
fi
