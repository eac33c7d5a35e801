#!/bin/sh
# Runs the libFuzzer targets of fuzz/, all at once, each as one process, for a fixed time.
#   sh scripts/fuzz.sh [-t SECONDS] [-b BUILD] [TARGET...]
# TARGET is letter, keynotation, settings or draft (all four when none is given); SECONDS is
# 60 by default. BUILD is a build directory configured with -DPOSTLYNE_FUZZ=ON (by default
# build-sanitize/ of the checkout, as scripts/sanitize-and-test.sh makes it).
# What a run finds is kept in BUILD/fuzz-runs/: the grown corpus of each target in corpus/NAME
# (the next run goes on from there), its log in NAME.log and any failing input as
# NAME-crash-*, NAME-leak-*, NAME-timeout-* or NAME-oom-*. Replay one with
# `BUILD/fuzz/fuzz_NAME FILE`; a fault worth keeping goes to fuzz/reproducers/NAME/, which
# the test suite replays. The seeds in fuzz/corpus/ are read and never written.
# Exit status: 0 when no target found anything, 1 otherwise.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=60
BUILD="$ROOT/build-sanitize"
while getopts t:b: opt; do
    case $opt in
    t) SECONDS_EACH=$OPTARG ;;
    b) BUILD=$(cd "$OPTARG" && pwd) ;;
    *) sed -n '2,14p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- letter keynotation settings draft

OUT="$BUILD/fuzz-runs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

pids=""
for name in "$@"; do
    fuzzer="$BUILD/fuzz/fuzz_$name"
    if [ ! -x "$fuzzer" ]; then
        echo "No fuzzer $fuzzer: configure $BUILD with -DPOSTLYNE_FUZZ=ON and build it." >&2
        exit 2
    fi
    mkdir -p "$OUT/corpus/$name"
    # Letters longer than the reader's first piece (4096 bytes) take its other road.
    max_len=4096
    [ "$name" = letter ] && max_len=9000
    "$fuzzer" -max_total_time="$SECONDS_EACH" -max_len=$max_len -timeout=10 \
        -dict="$ROOT/fuzz/$name.dict" -print_final_stats=1 \
        -artifact_prefix="$OUT/$name-" \
        "$OUT/corpus/$name" "$ROOT/fuzz/corpus/$name" >"$OUT/$name.log" 2>&1 &
    pids="$pids $!"
done

status=0
for pid in $pids; do
    name=$1
    shift
    if wait "$pid"; then
        result=ok
    else
        result=FAILED
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$OUT/$name.log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$OUT/$name.log")
    cov=$(grep -o 'cov: [0-9]*' "$OUT/$name.log" | tail -1)
    ft=$(grep -o 'ft: [0-9]*' "$OUT/$name.log" | tail -1)
    echo "fuzz $name: $result, ${runs:-?} runs, ${speed:-?} exec/s, ${cov:-cov: ?}, ${ft:-ft: ?}," \
        "corpus $(ls "$OUT/corpus/$name" | wc -l) files"
    if [ $result = FAILED ]; then
        tail -n 40 "$OUT/$name.log"
    fi
done
exit $status
