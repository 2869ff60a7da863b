#!/usr/bin/env bash
# Installs what is missing, builds the quiz and starts it on the current display.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset run >/dev/null
cmake --build --preset run
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    cat >&2 <<'MSG'
The quiz is built (build/interfaces-quiz) but there is no display to show it on.
Run this from a graphical desktop session, or with a display set, for example:
    ssh -X host ./run.sh          (X forwarding)
    xvfb-run -a ./run.sh          (an invisible X server, for trying it headless)
MSG
    exit 1
fi
exec build/interfaces-quiz
