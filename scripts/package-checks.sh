#!/usr/bin/env bash
# The package's own checks (tests/packaging/test_package.py: lintian, hardening, contents, the
# description, the icons, the program unpacked and installed into a throw-away root and
# started on Xvfb with openbox), on the packages in DEB-DIR, in the release this runs on: on
# this machine, or in a root of scripts/debian-root.sh (scripts/debian-qa.sh runs it there).
# The two small X programs the test drives the window with are built here from their source.
#
#   scripts/package-checks.sh DEB-DIR
set -euo pipefail
cd "$(dirname "$0")/.."
debs=$(realpath -e "${1:?usage: scripts/package-checks.sh DEB-DIR}")
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
for program in wm_delete frame_probe; do
    cc -O2 -Wall -I tests/common -o "$tools/$program" "tests/desktop/$program.c" -lxcb
done
# The application id the package is built with: the project's default (debian/rules sets none).
app_id=$(sed -n 's/^set(QUIZ_APP_ID "\([^"]*\)".*/\1/p' CMakeLists.txt)
QUIZ_FRAME_PROBE=$tools/frame_probe /usr/bin/python3 tests/packaging/test_package.py "$debs" "$tools/wm_delete" "$app_id"
