# Sourced first by each script that needs root: where it is not run as root, it runs again
# under sudo, with the one list of the project's variables that the scripts read passed on.
#
#   project=THE PROJECT'S FOLDER; . "$project/scripts/as-root.sh" "$@"
if [[ $(id -u) -ne 0 ]]; then
    exec sudo --preserve-env=QUIZ_ROOTS,QUIZ_BUILD_DIR,QUIZ_BARE_PARENT,QUIZ_BARE_KEEP,DEB_BUILD_OPTIONS,CI \
        "$project/scripts/$(basename "$0")" "$@"
fi
