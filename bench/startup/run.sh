#!/bin/sh
# Start-up to the idle main window with 999 leftover incoming, 999 next-session and 99
# queue files (and a tenth of that, for the growth) beside the same program with an
# empty archive, in the same rounds; the ratio is the last line.
#
#   run.sh [BUILD_DIR [BEFORE_POSTLYNE [ROUNDS]]]
#
# BUILD_DIR defaults to ../../build from this script. BEFORE_POSTLYNE, an older build of
# the program (named postlyne, since the settings file is named after the program), is
# timed in the same rounds, for figures before and after from one run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
bench=$build/bench/startup/bench_startup
program=$build/src/postlyne
for file in "$bench" "$program"; do
    if [ ! -x "$file" ]; then
        echo "startup benchmark: $file is missing; build the tree first" >&2
        exit 1
    fi
done
if [ -n "${2:-}" ]; then
    exec "$bench" --rounds "${3:-5}" "$program" "$2"
fi
exec "$bench" --rounds "${3:-5}" "$program"
