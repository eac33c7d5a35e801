#!/bin/sh
# Copying 50 queued letters (10 with an attachment) into the Qt stand-in and into
# the Win32 stand-in under Wine, one after the other in one run, under openbox; the
# last line is the ratio of the time per letter, Wine to Qt.
BUILD="${1:-$(dirname "$0")/../../build}"
BENCH="$BUILD/bench/session/bench_session"
qt=$("$BENCH" --client=qt --wm=openbox 50 5 2>/dev/null) || { echo "$qt"; exit 1; }
wine=$("$BENCH" --client=win64 --wm=openbox 50 5 2>/dev/null) || { echo "$wine"; exit 1; }
echo "$qt"
echo "$wine"
per() { echo "$1" | sed -n 's/.*ms, \([0-9.]*\) ms per letter.*/\1/p'; }
awk -v q="$(per "$qt")" -v w="$(per "$wine")" \
    'BEGIN { printf "ms per letter: Qt stand-in %.1f, Win32 stand-in under Wine %.1f; ratio %.2fx\n", q, w, w / q }'
