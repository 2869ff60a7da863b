#!/usr/bin/env bash
# The quiz's window as two builds of it draw it, each on an Xvfb of its own, compared pixel for
# pixel: a build for another architecture, run under qemu-user, against this machine's. A
# byte-order or word-size fault in the picture's decoding or in the layout shows as a
# difference. No window manager: the window stands where the program itself puts it. The
# servers have no MIT-SHM: an emulated big-endian client cannot pass a shared-memory
# segment's descriptor to a little-endian server (xcb_shm_create_segment fails), a path only
# emulation takes. Runs where scripts/debian-root.sh's look puts it, in a fresh /tmp and a
# network namespace of its own, so any display number is free.
#
#   scripts/compare-look.sh REFERENCE-BINARY BINARY PREFIX
#
# Leaves PREFIX-reference.xwd and PREFIX-emulated.xwd; status 0 when the two are identical.
set -euo pipefail
reference=$1 binary=$2 prefix=$3

# The screen with the window drawn and still: two dumps a second apart alike, and unlike the
# empty screen. Then the program is ended as a session ends it (SIGTERM), which must end it
# with status 0.
shot() {
    local program=$1 file=$2 display=$3 xvfb quiz previous='' status=0
    Xvfb "$display" -screen 0 1280x1024x24 -extension MIT-SHM -nolisten tcp 2>/dev/null &
    xvfb=$!
    until xwininfo -root -display "$display" >/dev/null 2>&1; do
        kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb $display did not start" >&2; return 1; }
        sleep 0.1
    done
    xwd -root -silent -display "$display" >"$file.empty"
    local started=$SECONDS
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$program" 2>"$file.log" &
    quiz=$!
    while true; do
        xwd -root -silent -display "$display" >"$file.new"
        if ! cmp -s "$file.new" "$file.empty" && [[ -n $previous ]] && cmp -s "$file.new" "$previous"; then
            break
        fi
        if ((SECONDS - started > 300)) || ! kill -0 "$quiz" 2>/dev/null; then
            echo "$program: no still window on $display after $((SECONDS - started)) s" >&2
            cat "$file.log" >&2
            kill "$quiz" "$xvfb" 2>/dev/null || true
            return 1
        fi
        mv "$file.new" "$file.previous"
        previous=$file.previous
        sleep 1
    done
    mv "$file.new" "$file"
    rm -f "$file.empty" "$file.previous"
    echo "$program: drawn and still after $((SECONDS - started)) s"
    kill -TERM "$quiz"
    wait "$quiz" || status=$?
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    [[ $status == 0 ]] || { echo "$program ended with $status on SIGTERM" >&2; return 1; }
}

shot "$reference" "$prefix-reference.xwd" :1
shot "$binary" "$prefix-emulated.xwd" :2
if cmp -s "$prefix-reference.xwd" "$prefix-emulated.xwd"; then
    echo "The two windows are pixel-identical"
    exit 0
fi
echo "The two windows differ in $(cmp -l "$prefix-reference.xwd" "$prefix-emulated.xwd" | wc -l) bytes" \
    "(the dumps: $prefix-reference.xwd, $prefix-emulated.xwd)" >&2
exit 1
