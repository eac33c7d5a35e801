#!/bin/sh
# Copying 50 queued letters (10 with an attachment) into the Qt stand-in without
# and with a window manager, every letter checked in the client's log, against
# the goal; then the same into the Win32 stand-in under Wine under openbox, for
# comparison. $1: the build directory (default: build/ of this checkout). The
# last line carries the Qt stand-in's ratio to the goal, and the Wine run's time
# a letter beside it.
BUILD="${1:-$(dirname "$0")/../../build}"
BENCH="$BUILD/bench/session/bench_session"
qt=$("$BENCH" --client=qt 50 5 2>/dev/null)
qtStatus=$?
echo "$qt"
[ $qtStatus -eq 0 ] || exit 1
wine=$("$BENCH" --client=win64 --wm=openbox 50 5 2>/dev/null)
wineStatus=$?
echo "$wine"
perLetter() {
    echo "$1" | sed -n 's/^window manager openbox: .* exactly: \([0-9.]*\) ms a letter.*/\1/p'
}
last=$(echo "$qt" | tail -n 1)
q=$(perLetter "$qt")
w=$(perLetter "$wine")
if [ $wineStatus -eq 0 ] && [ -n "$q" ] && [ -n "$w" ]; then
    awk -v last="$last" -v q="$q" -v w="$w" 'BEGIN {
        printf "%s; the Win32 stand-in under Wine (openbox) %.1f ms a letter, %.2fx the Qt stand-in\n",
            last, w, w / q }'
else
    echo "$last; the Win32 stand-in under Wine: not measured"
fi
