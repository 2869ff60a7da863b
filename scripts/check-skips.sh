#!/usr/bin/env bash
# The run's last step: every suite's skips, with their reasons. The screenshot comparison may
# skip only on a release whose drawing software did not draw docs/screenshot.png (the picture
# says which); under CI (CI=true) every other skip is a check that did not run, and fails the
# run, and so does a run where no suite compared the window with the screenshot.
#
#   scripts/check-skips.sh BUILD ...     the suites' build folders, each with its skips.log
set -euo pipefail
cd "$(dirname "$0")/.."
logs=()
for dir in "$@"; do logs+=("$dir/skips.log"); done
skipped=$(cat "${logs[@]}" 2>/dev/null || true)
if [[ -n $skipped ]]; then
    echo "Skipped:"
    printf '%s\n' "$skipped"
fi
[[ ${CI:-} == true ]] || exit 0
unexpected=$(printf '%s\n' "$skipped" | grep -v '^$' |
    grep -v '^test_screenshot.py .*: docs/screenshot.png was drawn with ' || true)
if [[ -n $unexpected ]]; then
    echo "Under CI every check must run; these did not:" >&2
    printf '%s\n' "$unexpected" >&2
    exit 1
fi
# The Windows program's tests take no screenshot of the Linux window: only the Linux suites count.
compared=0
for log in "${logs[@]}"; do
    [[ $log == build-windows* ]] && continue
    grep -q '^test_screenshot.py ' "$log" 2>/dev/null || compared=$((compared + 1))
done
if [[ $compared -eq 0 ]]; then
    echo "No suite compared the window with docs/screenshot.png: make it anew (scripts/screenshot.py)" >&2
    exit 1
fi
