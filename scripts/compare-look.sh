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
#
# Both programs run at once, and their screens are dumped each second until the two are
# alike, not empty, and stay alike at the next dump. An emulated program can stop for seconds
# between mapping its window and drawing it, so a screen that merely holds still is not yet
# the window drawn. The two count as different once neither screen has changed for
# STILL_LIMIT seconds (60) while they differ, or after 600 s in all. Then both programs are
# ended as a session ends them (SIGTERM), which must end each with status 0.
# Each server runs with -noreset: without it, it starts over each time its last client leaves
# (the readiness probe, a dump), and a program that connects meanwhile can fail to (a loaded
# run's reference program did, on a server a dump had just used).
set -euo pipefail
reference=$1 binary=$2 prefix=$3
still_limit=${STILL_LIMIT:-60}
declare -A program dump
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait' EXIT

start() {
    local name=$1 path=$2 display=$3 xvfb
    Xvfb "$display" -screen 0 1280x1024x24 -extension MIT-SHM -nolisten tcp -noreset 2>/dev/null &
    xvfb=$!
    pids+=("$xvfb")
    until xwininfo -root -display "$display" >/dev/null 2>&1; do
        kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb $display did not start" >&2; exit 1; }
        sleep 0.1
    done
    dump[$name]=$prefix-$name.xwd
    xwd -root -silent -display "$display" >"${dump[$name]}.empty"
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$path" 2>"${dump[$name]}.log" &
    program[$name]=$!
    pids+=("$!")
}

# The pixels of an xwd dump: what follows its header and colour map. The map's entries carry a
# pad byte that xwd leaves as it finds it, so two dumps of one screen can differ there.
pixels() {
    local byte
    read -r -a byte < <(od -An -v -tu1 -N80 "$1" | tr '\n' ' ')
    tail -c +$((((byte[0] << 24) | (byte[1] << 16) | (byte[2] << 8) | byte[3]) +
        12 * ((byte[76] << 24) | (byte[77] << 16) | (byte[78] << 8) | byte[79]) + 1)) "$1"
}

same_pixels() {
    cmp -s <(pixels "$1") <(pixels "$2")
}

# Dumps NAME's screen; status 0 when it changed since the last dump.
take() {
    local name=$1 display=$2 file=${dump[$1]}
    xwd -root -silent -display "$display" >"$file.new"
    if [[ -e $file ]] && same_pixels "$file.new" "$file"; then
        rm "$file.new"
        return 1
    fi
    mv "$file.new" "$file"
}

start reference "$reference" :1
start emulated "$binary" :2
started=$SECONDS changed=$SECONDS alike_before=no
while true; do
    for name in reference emulated; do
        kill -0 "${program[$name]}" 2>/dev/null || {
            echo "the $name program ended before its window was compared" >&2
            cat "${dump[$name]}.log" >&2
            exit 1
        }
    done
    take reference :1 && changed=$SECONDS
    take emulated :2 && changed=$SECONDS
    alike=no
    if same_pixels "${dump[reference]}" "${dump[emulated]}" &&
        ! same_pixels "${dump[reference]}" "${dump[reference]}.empty"; then
        alike=yes
    fi
    [[ $alike == yes && $alike_before == yes ]] && break
    alike_before=$alike
    if ((SECONDS - changed >= still_limit || SECONDS - started >= 600)); then
        echo "The two windows differ in $(cmp -l <(pixels "${dump[reference]}") <(pixels "${dump[emulated]}") |
            wc -l) bytes," \
            "neither screen changed for $((SECONDS - changed)) s (the dumps: ${dump[reference]}," \
            "${dump[emulated]})" >&2
        exit 1
    fi
    sleep 1
done
echo "The two windows are pixel-identical after $((SECONDS - started)) s"

status=0
for name in reference emulated; do
    kill -TERM "${program[$name]}"
    code=0
    wait "${program[$name]}" || code=$?
    [[ $code == 0 ]] || { echo "the $name program ended with $code on SIGTERM" >&2; status=1; }
    rm -f "${dump[$name]}.empty"
done
exit "$status"
