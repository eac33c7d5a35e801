#!/bin/bash
# Runs every benchmark (each bench/*/run.sh) against one build and ends with a
# summary of their last lines, which carry their ratios. $1: the build directory
# (default: build/ of this checkout). Exits with 1 when a benchmark failed.
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd) || exit 1
summary=()
status=0
for run in "$here"/*/run.sh; do
    name=$(basename "$(dirname "$run")")
    echo "== $name"
    out=$(mktemp)
    # Each by its own interpreter: not every one is a plain sh script.
    "$run" "$build" | tee "$out"
    code=${PIPESTATUS[0]}
    last=$(tail -n 1 "$out")
    rm -f "$out"
    if [ "$code" -ne 0 ]; then
        status=1
        last="FAILED ($code): $last"
    fi
    summary+=("$name: $last")
done
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
