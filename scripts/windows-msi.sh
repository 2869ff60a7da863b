#!/usr/bin/env bash
# The Windows Installer package (MSI) of the program's folder, for school IT, with wixl from
# msitools (packaging/windows/installer.wxs): every file of FOLDER (wixl-heat names each, so
# that an uninstall removes exactly what was installed), per machine, the Start menu entry
# «Интерфейсы». scripts/windows-build.sh makes it beside the NSIS installer; the tests make an
# older version with it, to install the newer over.
#
#   scripts/windows-msi.sh FOLDER VERSION OUT.msi
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
usage='usage: scripts/windows-msi.sh FOLDER VERSION OUT.msi'
folder=$(realpath -e "${1:?$usage}")
version=${2:?$usage}
out=$(realpath -m "${3:?$usage}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl takes the files' paths relative to where it runs.
cd "$(dirname "$folder")"
name=$(basename "$folder")
find "$name" -type f | LC_ALL=C sort |
    wixl-heat --prefix "$name/" --component-group QuizFiles --directory-ref INSTALLDIR --var var.SourceDir --win64 \
        >"$work/files.wxs"
# The package's texts are Russian: its string table in Windows' Cyrillic code page (1251).
# wixl 0.101 encodes the strings in the code page of WINDOWS_LANGUAGE but writes the table's
# code page as 0 (the installing machine's own, where Russian shows only on a Russian
# Windows): the table is told 1251 afterwards.
export WINDOWS_LANGUAGE=ru
wixl -a x64 -D Version="$version" -D Win64=yes -D SourceDir="$name" -o "$work/quiz.msi" \
    "$src/packaging/windows/installer.wxs" "$work/files.wxs"
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
msibuild "$work/quiz.msi" -i "$work/_ForceCodepage.idt"
msiinfo export "$work/quiz.msi" _ForceCodepage | grep -qa $'^1251\t_ForceCodepage' ||
    { echo "The MSI's string table is not in code page 1251" >&2; exit 1; }
mv "$work/quiz.msi" "$out"
