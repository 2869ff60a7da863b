#!/usr/bin/env bash
# Runs a command with subordinate user and group ids for root, as autopkgtest-virt-unshare
# needs to map a testbed's users: given in /etc/subuid and /etc/subgid for this command alone,
# in a mount namespace where /etc is an overlay; the machine's own files stay as they are.
#
#   scripts/with-subids.sh COMMAND [ARG ...]       as root
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: scripts/with-subids.sh COMMAND [ARG ...]" >&2; exit 2; }
. "$(dirname "$0")/remove-tree.sh"
work=$(mktemp -d)
trap 'remove_tree "$work"' EXIT
mkdir -p "$work/etc-upper" "$work/etc-work"
status=0
unshare --mount --propagation private -- bash -c '
    set -e
    mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/etc-upper,workdir=$1/etc-work" /etc
    echo "root:1000000:65536" > /etc/subuid
    echo "root:1000000:65536" > /etc/subgid
    shift
    exec "$@"' bash "$work" "$@" || status=$?
exit $status
