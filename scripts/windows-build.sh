#!/usr/bin/env bash
# Builds the quiz for 64-bit Windows (10 and 11), here, from this source and Debian's own:
#   scripts/windows-build.sh OUTDIR
#   scripts/windows-build.sh --libraries   only what is kept (below), where it is missing
# leaves in OUTDIR
#   interfaces-quiz/                  the program as it runs unpacked (the .exe, Qt's DLLs, the
#                                     MinGW runtime, Qt's Russian texts, the licences)
#   interfaces-quiz-windows-x64.zip   that folder, zipped
#   interfaces-quiz-setup.exe         the installer (NSIS): per user or for all users
#   interfaces-quiz.msi               the same files as a Windows Installer package, per machine,
#                                     for school IT (scripts/windows-msi.sh)
#   sources/                          the Debian source packages of Qt and libjpeg-turbo that
#                                     the DLLs were built from, as their licences ask
# and the build (build-windows/ here) with its build-time tests run under Wine.
#
# Qt for Windows is built from Debian's source package of the very Qt this machine has, since
# a cross build of Qt takes its host tools (moc, rcc, uic) from a Qt of the same version: the
# machine's, in /usr. It is built once, as small as the quiz needs, shared (so that the DLLs
# can be replaced, as the LGPL asks), and kept with libjpeg-turbo and GoogleTest, built the
# same way, in QUIZ_ROOTS/windows (QUIZ_ROOTS: /var/cache/interfaces-quiz, or
# ~/.cache/interfaces-quiz where the run is not root). The source packages come from
# this machine's own Debian mirror, checked by apt against the archive's signed index.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=${1:?usage: scripts/windows-build.sh OUTDIR | --libraries}
libraries_only=0
if [[ $out == --libraries ]]; then
    libraries_only=1
else
    mkdir -p "$out"
    out=$(realpath "$out")
fi
build=$src/${QUIZ_WINDOWS_BUILD:-build-windows}
. scripts/remove-tree.sh
. scripts/kept-libraries.sh
. /etc/os-release

scripts/install-deps.sh --windows
if [[ $(id -u) -eq 0 ]]; then
    cache=${QUIZ_ROOTS:-/var/cache/interfaces-quiz}/windows
else
    cache=${QUIZ_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/interfaces-quiz}/windows
fi
mkdir -p "$cache"
# One build of the kept libraries at a time: another waits for it, then finds them kept.
exec 9>"$cache/.lock"
flock -n 9 || { echo "waiting for another build of the libraries for Windows in $cache"; flock 9; }
jobs=$(nproc)
toolchain=$src/cmake/mingw-w64-x86_64.cmake
started=$SECONDS
say() { printf '[%3d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }

# The source packages, of the versions this machine has (scripts/fetch-sources.sh).
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
qt_version=$(source_version qt6-base-dev)
jpeg_version=$(source_version libjpeg62-turbo-dev)
sources=$cache/sources
if [[ ! -f $(dsc qt6-base "$qt_version") || ! -f $(dsc libjpeg-turbo "$jpeg_version") ]]; then
    say "fetching the source packages: qt6-base $qt_version, libjpeg-turbo $jpeg_version"
    scripts/fetch-sources.sh "$cache/apt" "$sources" "qt6-base=$qt_version" "libjpeg-turbo=$jpeg_version"
fi

# The libraries' builds (scripts/kept-libraries.sh) in a work folder of their own.
work=$cache/work
cleanup() { remove_tree "$work" || true; }
trap cleanup EXIT
remove_tree "$work"
mkdir -p "$work"

# libjpeg-turbo: the DLL the quiz decodes its picture with, its SIMD code included.
jpeg_options=(-DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=ON
    -DCMAKE_BUILD_TYPE=Release)
jpeg=$(prefix_of jpeg "$jpeg_version" "${jpeg_options[@]}")
if [[ ! -d $jpeg ]]; then
    say "building libjpeg-turbo $jpeg_version for Windows"
    unpack libjpeg-turbo "$jpeg_version" "$work/jpeg"
    build_kept jpeg "$work/jpeg" "$jpeg" "${jpeg_options[@]}"
    cp "$work/jpeg/LICENSE.md" "$work/jpeg/README.ijg" "$jpeg.new/"
    cp "$work/jpeg/debian/copyright" "$jpeg.new/debian-copyright"
    mv "$jpeg.new" "$jpeg"
fi

# GoogleTest, from Debian's source of it (the googletest package), for the question set's tests.
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
gtest=$(prefix_of gtest "$gtest_version")
if [[ ! -d $gtest ]]; then
    say "building GoogleTest $gtest_version for Windows"
    build_kept gtest /usr/src/googletest "$gtest" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF
    mv "$gtest.new" "$gtest"
fi

# Qt: Core, Gui, Widgets, the Windows platform and Test, with what the quiz does not use left
# out: OpenGL (dynamicgl with it, which does not build without it), Direct2D (DirectWrite 3's
# font database with it: Qt 6.4 builds that only with Direct2D, but the plugin asks for it
# without; the fonts are GDI's, Qt's default on Windows), Vulkan, D-Bus,
# SQL, network, printing, concurrent, XML, tablets (Debian's source has no wintab), ICU, the
# image plugins (the picture is libjpeg-turbo's, the icon XPM); zlib, PCRE2, libpng, HarfBuzz
# and FreeType are Qt's own copies. Its host tools are this machine's Qt's.
qt_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF
    -DFEATURE_pkg_config=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF)
qt=$(prefix_of qt "$qt_version" "${qt_options[@]}")
if [[ ! -d $qt ]]; then
    say "building Qt $qt_version for Windows (the longest step: about 16 minutes on two cores)"
    unpack qt6-base "$qt_version" "$work/qtbase"
    build_kept qt "$work/qtbase" "$qt" "${qt_options[@]}"
    mkdir -p "$qt.new/licenses"
    cp "$work/qtbase/LICENSES/LGPL-3.0-only.txt" "$work/qtbase/LICENSES/GPL-3.0-only.txt" "$qt.new/licenses/"
    cp "$work/qtbase/debian/copyright" "$qt.new/licenses/debian-copyright"
    mv "$qt.new" "$qt"
    say "Qt for Windows: $(du -sh "$qt" | cut -f1)"
fi
remove_tree "$work"
flock -u 9
[[ $libraries_only == 1 ]] && { say "the libraries for Windows are kept in $cache"; exit 0; }

# A Wine prefix of the build's own, made once per build folder, for the tests.
mingw_runtime=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
    /usr/x86_64-w64-mingw32/lib)
dll_dirs=("$qt/bin" "$jpeg/bin" "$gtest/bin" "${mingw_runtime[@]}")
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    say "making the Wine prefix"
    mkdir -p "$build"
    DISPLAY='' wineboot --init >/dev/null 2>&1
    # Wine has no Arial: Liberation Sans, the Linux window's face, stands in.
    for face in Arial "MS Sans Serif"; do
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "Liberation Sans" /f >/dev/null 2>&1
    done
    wineserver --wait
fi

say "building the quiz"
# Through ccache where it is installed, as the suites compile (test.sh): kept for the next run.
compile_cache=()
if command -v ccache >/dev/null; then
    compile_cache=(-DCMAKE_C_COMPILER_LAUNCHER="env;CCACHE_BASEDIR=$src;CCACHE_NOHASHDIR=true;ccache"
        -DCMAKE_CXX_COMPILER_LAUNCHER="env;CCACHE_BASEDIR=$src;CCACHE_NOHASHDIR=true;ccache")
fi
(cd "$src" && "$qt/bin/qt-cmake" --preset windows -B "$build" "${compile_cache[@]}" \
    -DCMAKE_PREFIX_PATH="$jpeg;$gtest" -DCMAKE_FIND_ROOT_PATH="$jpeg;$gtest" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$src/tests/windows/wine-run.sh;$(IFS=:; echo "${dll_dirs[*]}")" >/dev/null)
ninja -C "$build" -j "$jobs"
say "the build-time tests, under Wine"
# On a private X server: the picture's tests show a window, which Wine draws there. QtTest
# writes to the debugger where it has no console; QT_FORCE_STDERR_LOGGING has it write out.
QT_FORCE_STDERR_LOGGING=1 xvfb-run -a -s "-screen 0 1366x768x24" \
    ctest --test-dir "$build" --output-on-failure -j "$jobs"

say "the folder, the zip and the installer"
dist=$out/interfaces-quiz
remove_tree "$dist"
mkdir -p "$dist/platforms" "$dist/styles" "$dist/translations" "$dist/licenses"
cp "$build/interfaces-quiz.exe" "$dist/"
# The Windows platform, and Windows' own look (the desktop's style, as on Linux).
cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"
# Qt's Russian texts (the menus), as Debian's qt6-translations-l10n has them for this Qt.
cp /usr/share/qt6/translations/qtbase_ru.qm "$dist/translations/"
printf '[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n' >"$dist/qt.conf"
# Every DLL the program and the plugin load that is not Windows' own, found where it was built.
declare -A copied=()
add_dlls() {
    local file=$1 name dir
    while read -r name; do
        [[ -n ${copied[${name,,}]:-} ]] && continue
        for dir in "${dll_dirs[@]}"; do
            if [[ -f $dir/$name ]]; then
                copied[${name,,}]=1
                cp "$dir/$name" "$dist/"
                add_dlls "$dist/$name"
                break
            fi
        done
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
}
add_dlls "$dist/interfaces-quiz.exe"
add_dlls "$dist/platforms/qwindows.dll"
add_dlls "$dist/styles/qwindowsvistastyle.dll"
find "$dist" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
cp "$src/LICENSE" "$dist/licenses/interfaces-quiz.txt"
cp "$qt"/licenses/* "$dist/licenses/" && mv "$dist/licenses/debian-copyright" "$dist/licenses/qt6-base-copyright.txt"
cp "$jpeg/LICENSE.md" "$dist/licenses/libjpeg-turbo-LICENSE.md"
cp "$jpeg/README.ijg" "$dist/licenses/libjpeg-turbo-README.ijg"
cp "$jpeg/debian-copyright" "$dist/licenses/libjpeg-turbo-copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$dist/licenses/gcc-runtime-copyright.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$dist/licenses/mingw-w64-copyright.txt"
cp "$src/packaging/windows/README.txt" "$dist/"

mkdir -p "$out/sources"
for package in "qt6-base $qt_version" "libjpeg-turbo $jpeg_version"; do
    read -r name version <<<"$package"
    copy_source "$name" "$version" "$out/sources"
done

rm -f "$out/interfaces-quiz-windows-x64.zip"
(cd "$out" && python3 -m zipfile -c interfaces-quiz-windows-x64.zip interfaces-quiz/)

# The installer names each file it installs, and its uninstaller each it removes.
nsis=$build/nsis
mkdir -p "$nsis"
: >"$nsis/files.nsh"
: >"$nsis/unfiles.nsh"
(cd "$dist" && find . -type d | sort) | while read -r dir; do
    rel=${dir#./}
    win=${rel//\//\\}
    echo "SetOutPath \"\$INSTDIR${rel:+\\$win}\"" >>"$nsis/files.nsh"
    (cd "$dist/$rel" && find . -maxdepth 1 -type f | sort) | while read -r file; do
        file=${file#./}
        echo "File \"$dist/${rel:+$rel/}$file\"" >>"$nsis/files.nsh"
        echo "Delete \"\$INSTDIR\\${rel:+$win\\}$file\"" >>"$nsis/unfiles.nsh"
    done
done
(cd "$dist" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
    rel=${dir#./}
    echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$nsis/unfiles.nsh"
done
echo 'SetOutPath "$INSTDIR"' >>"$nsis/files.nsh"
version=$(sed -n 's/^project(interfaces-quiz VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
makensis -V2 -DVERSION="$version" -DFILES="$nsis/files.nsh" -DUNFILES="$nsis/unfiles.nsh" \
    -DOUTFILE="$out/interfaces-quiz-setup.exe" "$src/packaging/windows/installer.nsi"
# The same files as a Windows Installer package, for school IT.
scripts/windows-msi.sh "$dist" "$version" "$out/interfaces-quiz.msi"
say "done: $(du -sh "$dist" | cut -f1) unpacked, $(du -h "$out/interfaces-quiz-setup.exe" | cut -f1) installer, $(du -h "$out/interfaces-quiz.msi" | cut -f1) MSI"
