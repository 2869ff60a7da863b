# The one writer of apt sources for what the project makes from Debian's archive (roots,
# tarballs, source packages): a release's suites on this machine's own Debian mirrors, as its
# apt sources name them, so that no mirror's host name is written into the project. Sourced:
#
#   . scripts/apt-sources.sh
#   apt_sources RELEASE [--no-security] [--deb-src]
#
# sets `sources`, the lines (for mmdebstrap's arguments or a sources.list), `source_options`,
# the options mmdebstrap needs for the release, and `mirror`. The release's rules: unstable
# has no updates nor security suite, and its Release files are valid for a week, where this
# machine's mirror may be an older snapshot: only its roots are told to take them anyway.
# --no-security leaves the security suite out, for roots that install packages of another
# architecture beside this machine's: it carries none for some (s390x), and an amd64 library
# updated there would then have no twin of the other architecture, which Multi-Arch: same
# needs. --deb-src gives source lines, signed by Debian's archive keyring.

apt_sources() {
    local release=$1 security_wanted=1 kind=deb
    shift
    while [[ $# -gt 0 ]]; do
        case $1 in
        --no-security) security_wanted=0 ;;
        --deb-src) kind='deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]' ;;
        *) echo "apt_sources: no option $1" >&2 && return 2 ;;
        esac
        shift
    done
    local own targets target uri suite security=''
    own=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mirror=''
    mapfile -t targets < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' | sort -u)
    for target in "${targets[@]}"; do
        read -r uri suite <<<"$target"
        case "$suite" in
        "$own") mirror=${mirror:-$uri} ;;
        "$own-security" | "$own/updates") security=${security:-$uri} ;;
        esac
    done
    if [[ -z $mirror ]]; then
        echo "No Debian mirror in this machine's apt sources for $own; run apt-get update, or add one." >&2
        return 1
    fi
    sources=("$kind $mirror $release main") source_options=()
    if [[ $release == sid ]]; then
        source_options=(--aptopt='Acquire::Check-Valid-Until "false"')
        return 0
    fi
    sources+=("$kind $mirror $release-updates main")
    [[ $security_wanted == 1 && -n $security ]] && sources+=("$kind $security $release-security main")
    return 0
}
