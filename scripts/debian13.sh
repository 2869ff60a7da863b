#!/usr/bin/env bash
# The Debian 13 ("trixie") root of scripts/debian-root.sh, by its old name: the normal suite
# (or bench, prepare, soak [N], any command) as a Debian 13 desktop has it, whatever release
# this machine runs. Its root stays in QUIZ_ROOTS/debian13 (QUIZ_ROOTS: /var/cache/interfaces-quiz),
# its build in build-debian13/.
#
#   scripts/debian13.sh [test|prepare|bench|soak [N]|CMD ...]
exec "$(dirname "$0")/debian-root.sh" trixie "$@"
