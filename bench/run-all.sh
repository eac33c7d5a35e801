#!/bin/sh
# Runs every benchmark (each bench/*/run.sh) against one build and ends with a
# summary of their last lines, which carry their ratios. $1: the build directory
# (default: build/ of this checkout). Exits with 1 when a benchmark failed.
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for run in "$here"/*/run.sh; do
    name=$(basename "$(dirname "$run")")
    echo "== $name"
    # Each script runs with the shell its first line names.
    if [ -x "$run" ]; then
        { "$run" "$build"; echo $? > "$work/code"; } | tee "$work/out"
    else
        { sh "$run" "$build"; echo $? > "$work/code"; } | tee "$work/out"
    fi
    code=$(cat "$work/code")
    last=$(tail -n 1 "$work/out")
    if [ "$code" -ne 0 ]; then
        status=1
        last="FAILED ($code): $last"
    fi
    echo "$name: $last" >> "$work/summary"
done
echo "== summary"
cat "$work/summary"
exit $status
