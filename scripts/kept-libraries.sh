# shellcheck shell=bash
# The libraries a cross build of the quiz builds from Debian's source packages and keeps (Qt,
# libjpeg-turbo, GoogleTest): sourced by scripts/windows-build.sh and scripts/web-build.sh,
# which set
#   cache      where they are kept: sources/ (the source packages), logs/, a folder a library
#   work       an empty folder to build in
#   toolchain  the CMake toolchain file of the build
#   jobs       how many build jobs at once
# Each library is installed into a prefix of its own, named by what it was built from and how;
# a prefix that exists is complete (it is renamed into place).

dsc() { echo "$cache/sources/${1}_${2#*:}.dsc"; } # PACKAGE VERSION
key() { printf '%s\n' "$@" | cat - "$toolchain" | sha256sum | cut -c1-12; }
prefix_of() { local name=$1; shift; echo "$cache/$name-$(key "$@")"; } # NAME KEY-PARTS...
# dpkg-source checks each file against the .dsc, which apt checked against the signed index.
unpack() { dpkg-source --no-copy -x "$(dsc "$1" "$2")" "$3" >/dev/null; } # PACKAGE VERSION DIR
# Configures SOURCE with the toolchain, builds it and installs it into PREFIX.new, logged in
# the cache's logs/NAME.log, kept (its end shown where it fails).
build_kept() { # NAME SOURCE PREFIX CMAKE-OPTIONS...
    local name=$1 source=$2 prefix=$3 log=$cache/logs/$1.log
    shift 3
    mkdir -p "$cache/logs"
    if ! cmake -G Ninja -S "$source" -B "$work/$name-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix.new" "$@" >"$log" 2>&1 ||
        ! ninja -C "$work/$name-build" -j "$jobs" install >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        exit 1
    fi
}
# Copies a source package (its .dsc and files) into a folder.
copy_source() { # PACKAGE VERSION DIR
    cp "$(dsc "$1" "$2")" "$3/"
    sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p' "$(dsc "$1" "$2")" |
        while read -r file; do cp "$cache/sources/$file" "$3/"; done
}
