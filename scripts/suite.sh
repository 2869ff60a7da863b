#!/usr/bin/env bash
# One suite: the project configured with a preset of CMakePresets.json, built, and its CTest
# tests run side by side, the skips written to BUILD/skips.log (a test file that passed with a
# test skipped in it passes in CTest, which keeps its output to itself). The same here and
# inside a root.
#
#   scripts/suite.sh PRESET BUILD [CMAKE-OPTION ...]
#
# In the preset's own folder (build for default, build-PRESET for the others) with no option,
# it is the preset's workflow, as a contributor runs it: cmake --workflow --preset PRESET.
set -euo pipefail
cd "$(dirname "$0")/.."
usage='usage: scripts/suite.sh PRESET BUILD [CMAKE-OPTION ...]'
preset=${1:?$usage}
build=${2:?$usage}
shift 2
# Compiled through ccache where it is installed (packages-test.txt installs it), which keeps
# what it compiled for the next run: in ~/.cache/ccache, so inside a root in that root. It
# takes the paths below the project's folder as relative, and does not count the folder
# itself, so a clean clone elsewhere finds what an earlier one compiled (its debug
# information may name that clone's folder). CMake takes the launcher from the environment
# when it configures a folder first; the tests do not get it, as the package builds never use
# it: they are built as Debian builds them.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(env CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CMAKE_C_COMPILER_LAUNCHER=ccache
        CMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
mkdir -p "$build"
: >"$build/skips.log"
export QUIZ_SKIP_LOG=$PWD/$build/skips.log CTEST_PARALLEL_LEVEL=$(nproc)
own=build
[[ $preset != default ]] && own=build-$preset
if [[ $build == "$own" && $# -eq 0 ]]; then
    exec "${launcher[@]}" cmake --workflow --preset "$preset"
fi
"${launcher[@]}" cmake --preset "$preset" -B "$build" "$@" >/dev/null
"${launcher[@]}" cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
