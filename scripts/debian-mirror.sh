#!/usr/bin/env bash
# Prints this machine's Debian mirror and its security mirror (or "-"), as its own apt
# sources name them, on one line: the roots the scripts make take their packages from there,
# and no mirror's host name is written into the project. Without one: one line, status 1.
set -euo pipefail
. /etc/os-release
mapfile -t targets < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' | sort -u)
mirror='' security=''
for target in "${targets[@]}"; do
    read -r uri release <<<"$target"
    case "$release" in
    "$VERSION_CODENAME") mirror=${mirror:-$uri} ;;
    "$VERSION_CODENAME-security" | "$VERSION_CODENAME/updates") security=${security:-$uri} ;;
    esac
done
if [[ -z $mirror ]]; then
    echo "No Debian mirror in this machine's apt sources for ${VERSION_CODENAME:-its release}; run apt-get update, or add one." >&2
    exit 1
fi
echo "$mirror ${security:--}"
