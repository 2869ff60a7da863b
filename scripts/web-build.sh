#!/usr/bin/env bash
# Builds the quiz for web browsers (WebAssembly), from this source and Debian's own:
#   scripts/web-build.sh OUTDIR       OUTDIR a folder inside the project (default build-web/dist)
# leaves in OUTDIR the folder a web server serves as it is:
#   index.html                       the page: the quiz at its window's client size
#   interfaces-quiz.js, .wasm        the program (Qt and libjpeg-turbo linked in), qtloader.js
#   *.gz, *.br                       the same precompressed, for a server that sends them as
#                                    they are (gzip -9; brotli where Debian has it)
#   licenses/                        the licences of the quiz, Qt, libjpeg-turbo, Liberation Sans,
#                                    DejaVu (Qt's fallback font) and Emscripten's runtime
#   sources/                         Debian's source packages of Qt and libjpeg-turbo that it was
#                                    built from, and the quiz's own source, from which anyone can
#                                    build and link it again, as Qt's licence (LGPL 3) asks of a
#                                    program linked with it statically
#
# It builds in the Debian 13 root of scripts/debian-root.sh, whatever this machine runs: Qt 6.8
# needs an Emscripten at least as new as Debian 13's 3.1.69 (Debian 12 has 3.1.6). Qt for
# WebAssembly is built there from Debian 13's source package of its own Qt (whose host tools,
# moc, rcc and uic, a cross build of Qt takes from a Qt of the same version), cut to what the
# quiz uses, static and single-threaded, once; it is kept, with libjpeg-turbo built the same
# way, in QUIZ_ROOTS/web (QUIZ_ROOTS: /var/cache/interfaces-quiz), each in a folder named by
# its version and its build options. The build of the quiz itself is build-web/.
#
# --floor OUTDIR also builds the web benchmark's floor (bench/web.py) into build-web/floor.
# Inside the root: scripts/web-build.sh --prepare installs what it needs and fetches the
# source packages (with the network); scripts/web-build.sh --in-root OUTDIR builds (without).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
. scripts/remove-tree.sh
. scripts/kept-libraries.sh
mode=host floor=0
case "${1:-}" in
--prepare) mode=prepare ;;
--in-root) mode=build && shift ;;
--floor) floor=1 && shift ;;
esac
[[ ${2:-} == --floor ]] && floor=1

if [[ $mode == host ]]; then
    out=$(realpath -m "${1:-build-web/dist}")
    [[ $out == "$src"/* ]] || { echo "OUTDIR is a folder inside the project: $out" >&2; exit 1; }
    remove_tree "$out"
    mkdir -p "$out/sources"
    # The quiz's own source, as it is in this tree: its tracked files where it is a git checkout.
    version=$(sed -n 's/^project(interfaces-quiz VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    tarball=$out/sources/interfaces-quiz-$version.tar.gz
    if git rev-parse --show-toplevel >/dev/null 2>&1; then
        git ls-files -z | tar --null -T - --transform "s,^,interfaces-quiz-$version/," -czf "$tarball"
    else
        tar --exclude='./build*' --transform "s,^\.,interfaces-quiz-$version," -czf "$tarball" .
    fi
    floor_option=()
    [[ $floor == 1 ]] && floor_option=(--floor)
    exec scripts/debian-root.sh trixie web "${out#"$src"/}" "${floor_option[@]}"
fi

cache=${QUIZ_WEB_CACHE:?run through scripts/debian-root.sh, which sets QUIZ_WEB_CACHE}
mkdir -p "$cache"
# One build of the kept libraries at a time: another waits for it, then finds them kept.
exec 9>"$cache/.lock"
flock -n 9 || { echo "waiting for another build of the libraries for the web in $cache"; flock 9; }
started=$SECONDS
say() { printf '[%3d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

if [[ $mode == prepare ]]; then
    scripts/install-deps.sh --web
    qt_version=$(source_version qt6-base-dev)
    jpeg_version=$(source_version libjpeg62-turbo-dev)
    if [[ ! -f $(dsc qt6-base "$qt_version") || ! -f $(dsc libjpeg-turbo "$jpeg_version") ]]; then
        say "fetching the source packages: qt6-base $qt_version, libjpeg-turbo $jpeg_version"
        scripts/fetch-sources.sh "$cache/apt" "$cache/sources" "qt6-base=$qt_version" "libjpeg-turbo=$jpeg_version"
    fi
    exit 0
fi

out=$src/${1:?usage: scripts/web-build.sh --in-root OUTDIR}
build=$src/${QUIZ_WEB_BUILD:-build-web}
jobs=$(nproc)
toolchain=$src/cmake/wasm-emscripten.cmake
qt_version=$(source_version qt6-base-dev)
jpeg_version=$(source_version libjpeg62-turbo-dev)
# Qt's configure, and the quiz's through Qt's toolchain file, look for Emscripten in an emsdk's
# folder: its settings file pointing at Debian's Emscripten (the path is taken relative to it).
export EMSDK=$cache/emsdk
mkdir -p "$EMSDK"
echo "EMSCRIPTEN_ROOT = '$(realpath --relative-to="$EMSDK" /usr/share/emscripten)'" >"$EMSDK/.emscripten"

work=$cache/work
cleanup() { remove_tree "$work" || true; }
trap cleanup EXIT
remove_tree "$work"
mkdir -p "$work" "$cache/logs"

# libjpeg-turbo: the quiz's decoder, without its SIMD code (none for WebAssembly), built for
# speed (Release): the picture is decoded before the first frame shows.
jpeg_options=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=OFF
    -DCMAKE_BUILD_TYPE=Release)
jpeg=$(prefix_of jpeg "$jpeg_version" "${jpeg_options[@]}")
if [[ ! -d $jpeg ]]; then
    say "building libjpeg-turbo $jpeg_version for the web"
    unpack libjpeg-turbo "$jpeg_version" "$work/jpeg"
    build_kept jpeg "$work/jpeg" "$jpeg" "${jpeg_options[@]}"
    cp "$work/jpeg/LICENSE.md" "$work/jpeg/README.ijg" "$work/jpeg/debian/copyright" "$jpeg.new/"
    mv "$jpeg.new" "$jpeg"
fi

# Qt: Core, Gui, Widgets and the web platform, static (a WebAssembly program is linked whole),
# single-threaded (threads would need the page served cross-origin isolated), for the smallest
# download (MinSizeRel); left out what the quiz does not use: network, SQL, D-Bus, printing,
# concurrent, XML, Test, ICU, the image plugins (the picture is libjpeg-turbo's, the icon XPM).
# OpenGL stays: Qt 6.8's web platform does not build without it. Its host tools are the root's
# Qt's. Debian's patch that makes a program skip linking Qt's plugins is for Debian's own
# shared Qt, whose plugins are loaded at run time: a static Qt's program needs its platform
# plugin linked in, so this build goes without it.
qt_options=(-DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_SHARED_LIBS=OFF -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_thread=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=OFF -DFEATURE_icu=OFF -DFEATURE_pkg_config=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF)
qt=$(prefix_of qt "$qt_version" "${qt_options[@]}")
if [[ ! -d $qt ]]; then
    say "building Qt $qt_version for the web (the longest step)"
    unpack qt6-base "$qt_version" "$work/qtbase"
    (cd "$work/qtbase" && patch -R -p1 -s <debian/patches/enable_skip_plugins.patch)
    build_kept qt "$work/qtbase" "$qt" "${qt_options[@]}"
    mkdir -p "$qt.new/licenses"
    cp "$work/qtbase/LICENSES/LGPL-3.0-only.txt" "$work/qtbase/LICENSES/GPL-3.0-only.txt" "$qt.new/licenses/"
    cp "$work/qtbase/debian/copyright" "$qt.new/licenses/qt6-base-copyright.txt"
    mv "$qt.new" "$qt"
    say "Qt for the web: $(du -sh "$qt" | cut -f1)"
fi
remove_tree "$work"
flock -u 9

say "building the quiz"
mkdir -p "$build"
(cd "$src" && "$qt/bin/qt-cmake" --preset web -B "$build" -DCMAKE_PREFIX_PATH="$jpeg" -DCMAKE_FIND_ROOT_PATH="$jpeg" \
    -DQUIZ_BENCHMARKS=$([[ $floor == 1 ]] && echo ON || echo OFF)) \
    >"$build/configure.log" 2>&1 || { tail -40 "$build/configure.log" >&2; exit 1; }
ninja -C "$build" -j "$jobs"
if [[ $floor == 1 ]]; then
    # The floor's page is the quiz's, its entry the floor's, its element of the quiz's client
    # size (which the quiz sets itself).
    remove_tree "$build/floor"
    mkdir -p "$build/floor"
    cp "$build/bench/bench_web_floor.js" "$build/bench/bench_web_floor.wasm" "$build/qtloader.js" "$build/floor/"
    sed -e 's/interfaces-quiz\.js/bench_web_floor.js/; s/interfaces_quiz_entry/bench_web_floor_entry/' \
        -e 's/#quiz { position: relative; }/#quiz { position: relative; width: 713px; height: 721px; }/' \
        "$build/index.html" >"$build/floor/index.html"
    for file in bench_web_floor.js bench_web_floor.wasm qtloader.js index.html; do
        gzip -9 -n -k -f "$build/floor/$file"
    done
fi

say "the folder"
mkdir -p "$out/licenses" "$out/sources"
cp "$build/index.html" "$build/interfaces-quiz.js" "$build/interfaces-quiz.wasm" "$build/qtloader.js" "$out/"
for file in interfaces-quiz.js interfaces-quiz.wasm qtloader.js index.html; do
    gzip -9 -n -k -f "$out/$file"
    ! command -v brotli >/dev/null || brotli -q 11 -k -f "$out/$file"
done
cp "$src/LICENSE" "$out/licenses/interfaces-quiz.txt"
cp "$qt"/licenses/* "$out/licenses/"
cp "$jpeg/LICENSE.md" "$out/licenses/libjpeg-turbo-LICENSE.md"
cp "$jpeg/README.ijg" "$out/licenses/libjpeg-turbo-README.ijg"
cp "$jpeg/copyright" "$out/licenses/libjpeg-turbo-copyright.txt"
cp /usr/share/doc/fonts-liberation/copyright "$out/licenses/fonts-liberation-copyright.txt"
cp /usr/share/doc/emscripten/copyright "$out/licenses/emscripten-copyright.txt"
for package in "qt6-base $qt_version" "libjpeg-turbo $jpeg_version"; do
    read -r name version <<<"$package"
    copy_source "$name" "$version" "$out/sources"
done
say "done: $(du -h "$out/interfaces-quiz.wasm" | cut -f1) program, $(du -h "$out/interfaces-quiz.wasm.gz" | cut -f1) gzipped"
