#!/usr/bin/env bash
# Downloads Debian source packages of the versions given, from this machine's own mirror's
# deb-src indexes, checked by apt against the archive's signed index, in an apt configuration
# of its own that changes nothing of the machine's: for the builds of Qt and libjpeg-turbo for
# Windows and for web browsers, which carry their sources beside them.
#
#   scripts/fetch-sources.sh APT-DIR OUT-DIR PACKAGE=VERSION ...
#
# APT-DIR keeps the lists and the apt configuration; OUT-DIR receives each .dsc and its files.
set -euo pipefail
cd "$(dirname "$0")/.."
apt=${1:?usage: scripts/fetch-sources.sh APT-DIR OUT-DIR PACKAGE=VERSION ...}
out=${2:?usage: scripts/fetch-sources.sh APT-DIR OUT-DIR PACKAGE=VERSION ...}
shift 2
. /etc/os-release
. scripts/apt-sources.sh
apt_sources "$VERSION_CODENAME" --deb-src || exit 1
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$out"
printf '%s\n' "${sources[@]}" >"$apt/sources.list"
options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
apt-get "${options[@]}" update -q
cd "$out" && apt-get "${options[@]}" source --download-only "$@"
