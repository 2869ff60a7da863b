#!/usr/bin/env bash
# Installs the Debian packages of the lists it is given that are not installed yet, on Debian
# 12 and 13 alike:
#   scripts/install-deps.sh            packages.txt, what building and running the quiz need
#   scripts/install-deps.sh --tests    that and packages-test.txt, what the tests add
#   scripts/install-deps.sh --windows  that and packages-windows.txt, what the Windows build adds
#   scripts/install-deps.sh --web      that and packages-web.txt, what the web build adds
#   scripts/install-deps.sh --uia      that, packages-test.txt and packages-uia.txt (the UI Automation tests)
# Both come without the packages' recommendations, as a Debian build machine installs what a
# build needs: those of the test tools (the Plasma desktop for KDE's window manager, the
# hundred tools diffoscope can compare with) would be a gigabyte more; the few the tests
# use are in the list by name. A name with {clang} in it follows the release's default clang:
# libclang-rt-{clang}-dev is libclang-rt-14-dev on Debian 12 and libclang-rt-19-dev on 13.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
updated=0
update() {
    [[ $updated == 1 ]] && return
    "${sudo[@]}" apt-get update -q
    updated=1
}

# The major version of Debian's default clang: the clang package's version is 1:14.0-55.7 or
# 1:19.0-63, the installed one or else the one apt would install.
clang_major() {
    local version
    version=$(dpkg-query -W -f='${Version}' clang 2>/dev/null || true)
    if [[ -z $version ]]; then
        version=$(apt-cache policy clang 2>/dev/null | sed -n 's/^ *Candidate: *//p')
        if [[ -z $version || $version == "(none)" ]]; then
            update >&2
            version=$(apt-cache policy clang | sed -n 's/^ *Candidate: *//p')
        fi
    fi
    version=${version#*:}
    echo "${version%%.*}"
}

# The packages of a list that are not installed, into the caller's array missing. It runs in
# this shell, not in a process substitution, where its exit would end only the substitution.
missing_of() {
    local names pkg major status
    names=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e 's/[[:space:]]//g' "$1") || exit 1
    missing=()
    while read -r pkg; do
        [[ -n $pkg ]] || continue
        if [[ $pkg == *"{clang}"* ]]; then
            major=$(clang_major)
            [[ $major =~ ^[0-9]+$ ]] || { echo "Cannot tell the version of Debian's clang" >&2; exit 1; }
            pkg=${pkg//"{clang}"/$major}
        fi
        status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
        [[ $status == "install ok installed" ]] || missing+=("$pkg")
    done <<<"$names"
}

install() {
    local list=$1
    shift
    local missing
    missing_of "$list"
    [[ ${#missing[@]} -eq 0 ]] && return
    echo "Installing: ${missing[*]}"
    if [[ ${#sudo[@]} -gt 0 ]] && ! command -v sudo >/dev/null; then
        echo "Need root or sudo to install: ${missing[*]}" >&2
        exit 1
    fi
    update
    # A CI machine lives for one run: dpkg need not sync every file it unpacks there.
    local unsafe=()
    [[ ${CI:-} == true ]] && unsafe=(-o Dpkg::Options::=--force-unsafe-io)
    "${sudo[@]}" apt-get install -y -q "${unsafe[@]}" "$@" "${missing[@]}"
}

install packages.txt --no-install-recommends
case ${1:-} in
--tests) install packages-test.txt --no-install-recommends ;;
--windows) install packages-windows.txt --no-install-recommends ;;
--web) install packages-web.txt --no-install-recommends ;;
--uia) install packages-test.txt --no-install-recommends && install packages-uia.txt --no-install-recommends ;;
esac
