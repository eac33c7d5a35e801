#!/usr/bin/env bash
# The letter tool at the speed of the machine: `postlyne-letter read --bytes`
# beside the read floor (open, read and close of the same files) and, when the
# build has it, a GMime full parse, on two sets of letters written for the run:
# 40,658 letters of everyday sizes (about 100 MB) and 200 letters of 512 KB.
#
#   run.sh [BUILD_DIR [BEFORE_TOOL]]
#
# BUILD_DIR defaults to ../../build from this script. BEFORE_TOOL, an older
# postlyne-letter (for example one built from an earlier commit), is timed in the
# same rounds, for figures before and after from one run.
#
# First the tool's output over the two sets and over a tricky set (odd header
# lines, line ends and bytes, read in both string forms) is checked against the
# checksums in reference.sha256, taken from the tool before its reading was
# rebuilt on the bytes: the output must not change by one byte. (The tricky set's
# sums were taken again when a queue file's text became all that follows the empty
# line after its header lines; its queue files are the only entries that changed.)
# Then each program reads each set in 5 rounds, one after the other within a
# round; the medians are printed, and the last line gives the tool's time over
# the floor's. The tool reads and escapes on two threads, the floor reads on one;
# where taskset is at hand the tool is also timed held to one processor, beside.
# Needs bash 5, whose EPOCHREALTIME gives the times.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
before=${2:-}
tool=$build/tools/letter/postlyne-letter
bench=$build/bench/letter
gmime=$bench/bench_letter_gmime
rounds=5

for program in "$tool" "$bench/bench_letter_make" "$bench/bench_letter_floor"; do
    if [ ! -x "$program" ]; then
        echo "letter benchmark: $program is missing; build the tree first" >&2
        exit 1
    fi
done
if [ -n "$before" ] && [ ! -x "$before" ]; then
    echo "letter benchmark: $before is not a program" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/postlyne-letter-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench/bench_letter_make" "$work" 2>/dev/null

# The order of the names is the output's order: the same everywhere.
export LC_ALL=C

# The arguments that each check gives the tool after "read": its options, then the
# files of the set (the tricky set also names a missing file and a directory).
arguments() {
    local set=$1 mode=$2
    [ "$mode" = bytes ] && printf '%s\0' --bytes
    (cd "$work/$set" && printf '%s\0' *)
    [ "$set" = tricky ] && printf '%s\0' missing.bby .
    return 0
}

checksum() {
    local program=$1 set=$2 mode=$3
    (
        cd "$work/$set"
        mapfile -d '' args < <(arguments "$set" "$mode")
        "$program" read "${args[@]}" || true
    ) | sha256sum | cut -d' ' -f1
}

failed=0
while read -r expected set mode; do
    [ -z "$expected" ] && continue
    actual=$(checksum "$tool" "$set" "$mode")
    if [ "$actual" != "$expected" ]; then
        echo "letter benchmark: the output over the $set set ($mode) has changed" >&2
        failed=1
    fi
    if [ -n "$before" ] && [ "$(checksum "$before" "$set" "$mode")" != "$expected" ]; then
        echo "letter benchmark: the older tool's output over the $set set ($mode) differs" \
            "from the reference" >&2
    fi
done <"$here/reference.sha256"
if [ "$failed" != 0 ]; then
    exit 1
fi
echo "output identical to the reference over the small, large and tricky sets"

# Seconds that one run of a program over a set takes, its output thrown away.
seconds() (
    set=$1
    shift
    cd "$work/$set"
    start=$EPOCHREALTIME
    # The names are the generator's; none starts with a dash.
    # shellcheck disable=SC2035
    "$@" * >/dev/null
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
)

median() {
    sort -g | awk '{ v[NR] = $1 } END { printf "%.4f\n", v[int((NR + 1) / 2)] }'
}

names=(floor tool)
commands=("$bench/bench_letter_floor" "$tool read --bytes")
one_processor=""
if command -v taskset >/dev/null; then
    # The first processor this script may run on.
    one_processor=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
    names+=(oneprocessor)
    commands+=("taskset -c $one_processor $tool read --bytes")
fi
if [ -n "$before" ]; then
    names+=(before)
    commands+=("$before read --bytes")
fi
if [ -x "$gmime" ]; then
    names+=(gmime)
    commands+=("$gmime")
fi

declare -A median_of
for set in small large; do
    # One reading beforehand, so that the first round does not pay for the disk.
    seconds "$set" "$bench/bench_letter_floor" >/dev/null
    declare -A times=()
    for ((round = 1; round <= rounds; ++round)); do
        for i in "${!names[@]}"; do
            # The command words are split on purpose: program and options.
            # shellcheck disable=SC2086
            times[${names[$i]}]+="$(seconds "$set" ${commands[$i]}) "
        done
    done
    for name in "${names[@]}"; do
        median_of[$set.$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
    done
    unset times
done

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

echo "medians of $rounds interleaved rounds, seconds; ratio = postlyne-letter / read floor"
header="set                              floor    postlyne-letter  ratio"
[ -n "$one_processor" ] && header+="  one processor  ratio"
[ -n "$before" ] && header+="   before   ratio"
[ -x "$gmime" ] && header+="    GMime"
echo "$header"
for set in small large; do
    case $set in
    small) label="40,658 letters, about 100 MB" ;;
    large) label="200 letters of 512 KB" ;;
    esac
    line=$(printf '%-32s %7s  %15s  %5sx' "$label" "${median_of[$set.floor]}" \
        "${median_of[$set.tool]}" "$(ratio "${median_of[$set.tool]}" "${median_of[$set.floor]}")")
    if [ -n "$one_processor" ]; then
        line+=$(printf '  %13s  %5sx' "${median_of[$set.oneprocessor]}" \
            "$(ratio "${median_of[$set.oneprocessor]}" "${median_of[$set.floor]}")")
    fi
    if [ -n "$before" ]; then
        line+=$(printf '  %7s  %5sx' "${median_of[$set.before]}" \
            "$(ratio "${median_of[$set.before]}" "${median_of[$set.floor]}")")
    fi
    if [ -x "$gmime" ]; then
        line+=$(printf '  %7s' "${median_of[$set.gmime]}")
    fi
    echo "$line"
done
echo "postlyne-letter read --bytes / read floor:" \
    "$(ratio "${median_of[small.tool]}" "${median_of[small.floor]}")x small letters," \
    "$(ratio "${median_of[large.tool]}" "${median_of[large.floor]}")x large letters"
