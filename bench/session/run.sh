#!/bin/sh
# Copying 50 queued letters (10 with an attachment) into the Qt stand-in without
# and with a window manager, every letter checked in the client's log, against
# the goal; then, under openbox, the Qt stand-in and the Win32 stand-in under
# Wine in alternating rounds (Wine's times vary from one run to the next with
# what else the machine does), for their medians side by side.
# $1: the build directory (default: build/ of this checkout); $2: the number of
# alternating rounds (default 3). The last line carries the Qt stand-in's ratio
# to the goal, and the Wine run's time a letter beside the Qt stand-in's.
BUILD="${1:-$(dirname "$0")/../../build}"
ROUNDS="${2:-3}"
BENCH="$BUILD/bench/session/bench_session"
qt=$("$BENCH" --client=qt 50 5 2>/dev/null)
qtStatus=$?
echo "$qt"
[ $qtStatus -eq 0 ] || exit 1
last=$(echo "$qt" | tail -n 1)
perLetter() {
    echo "$1" | sed -n 's/^window manager openbox: .* exactly: \([0-9.]*\) ms a letter.*/\1/p'
}
qtTimes=""
wineTimes=""
round=1
while [ "$round" -le "$ROUNDS" ]; do
    q=$(perLetter "$("$BENCH" --client=qt --wm=openbox 50 0 2>/dev/null)")
    w=$(perLetter "$("$BENCH" --client=win64 --wm=openbox 50 0 2>/dev/null)")
    echo "round $round under openbox: the Qt stand-in ${q:-failed} ms a letter, the Win32 stand-in under Wine ${w:-failed} ms"
    [ -n "$q" ] && qtTimes="$qtTimes $q"
    [ -n "$w" ] && wineTimes="$wineTimes $w"
    round=$((round + 1))
done
median() {
    echo "$1" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'
}
q=$(median "$qtTimes")
w=$(median "$wineTimes")
if [ -n "$q" ] && [ -n "$w" ]; then
    awk -v last="$last" -v q="$q" -v w="$w" -v n="$ROUNDS" 'BEGIN {
        printf "%s; under openbox, medians of %d rounds: the Win32 stand-in under Wine %.1f ms a letter, the Qt stand-in %.1f ms: %.2fx\n",
            last, n, w, q, w / q }'
else
    echo "$last; the Win32 stand-in under Wine: not measured"
    exit 1
fi
