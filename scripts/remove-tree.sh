# shellcheck shell=bash
# Sourced by the scripts that delete a root, a layer or a work folder they made: remove_tree
# DIR deletes DIR unless something is mounted at or below it (the host's /sys, /dev or the
# project, bind-mounted into a root, which rm would go into), and never crosses into another
# file system. Returns 1, saying what is mounted, where it deletes nothing.
remove_tree() {
    local dir mounted
    [[ -e $1 ]] || return 0
    dir=$(realpath -e -- "$1")
    # Mount points in this mount namespace (mountinfo's fifth field, which escapes blanks and
    # backslashes, as no folder these scripts make has).
    mounted=$(awk -v dir="$dir" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo)
    if [[ -n $mounted ]]; then
        printf 'Not deleting %s, as something is mounted in it:\n%s\n' "$dir" "$mounted" >&2
        return 1
    fi
    rm -rf --one-file-system -- "$dir"
}
