#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, as CTest's emulator for the Windows build:
#   wine-run.sh DLL-DIRS PROGRAM ARGS...
# DLL-DIRS, colon-separated, are where Qt's, libjpeg-turbo's and MinGW's DLLs are; WINEPREFIX
# (set by scripts/windows-build.sh) is the build's own Wine prefix. The program's status is
# Wine's.
set -euo pipefail
dirs=$1
shift
path=''
IFS=: read -r -a list <<<"$dirs"
for dir in "${list[@]}"; do
    path+="${path:+;}Z:${dir//\//\\}"
done
export WINEPATH=$path WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
