#!/usr/bin/env bash
# The letter export beside the letter tool's reading: `postlyne-letter export --mbox`
# and `--maildir` against `postlyne-letter read --bytes` over the letter benchmark's
# two sets, made for the run by its generator: 40,658 letters of everyday sizes (about
# 100 MB) and 200 letters of 512 KB. The Maildir delivery makes a file for every letter
# and flushes them to the disk; `cp -r` of the same letter files into a new folder, the
# least that making so many files costs, is timed beside it for a second figure.
#
#   run.sh [BUILD_DIR]
#
# First the export of each set is checked: one mbox message per letter, every one
# with its Message-ID, and a Maildir export run twice delivers each letter once. Then
# each command runs over each set in 3 interleaved rounds; the medians are printed,
# and the last line gives both exports' times over read's.
# Needs bash 5, whose EPOCHREALTIME gives the times.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
tool=$build/tools/letter/postlyne-letter
make=$build/bench/letter/bench_letter_make
rounds=3

for program in "$tool" "$make"; do
    if [ ! -x "$program" ]; then
        echo "export benchmark: $program is missing; build the tree first" >&2
        exit 1
    fi
done
if ! "$tool" export --help >/dev/null 2>&1; then
    echo "export benchmark: this postlyne-letter has no export (built without GMime)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/postlyne-export-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$make" "$work" 2>/dev/null
export LC_ALL=C

for set in small large; do
    letters=$(find "$work/$set" -type f | wc -l)
    (cd "$work/$set" && "$tool" export --mbox -o "$work/$set.mbox" -- *)
    messages=$(grep -c '^From ' "$work/$set.mbox")
    ids=$(grep -c '^Message-Id: <[0-9a-f]\{32\}@postlyne.invalid>$' "$work/$set.mbox")
    if [ "$messages" != "$letters" ] || [ "$ids" != "$letters" ]; then
        echo "export benchmark: $letters letters of the $set set gave $messages messages" \
            "and $ids ids" >&2
        exit 1
    fi
    rm "$work/$set.mbox"
    for run in first second; do
        (cd "$work/$set" && "$tool" export --maildir "$work/$set.maildir" -- * 2>/dev/null)
    done
    delivered=$(find "$work/$set.maildir/new" -type f | wc -l)
    if [ "$delivered" != "$letters" ]; then
        echo "export benchmark: $letters letters of the $set set gave $delivered Maildir files" >&2
        exit 1
    fi
    rm -rf "$work/$set.maildir"
done
echo "one message with its id for every letter of the small and large sets, also in a Maildir"

# Seconds that one run of `postlyne-letter ARGUMENTS... FILES` takes over a set.
seconds() (
    set=$1
    shift
    cd "$work/$set"
    start=$EPOCHREALTIME
    "$tool" "$@" -- * >/dev/null
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }'
)

median() {
    tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { printf "%.4f\n", v[int((NR + 1) / 2)] }'
}

declare -A times=()
for set in small large; do
    # One reading beforehand, so that the first round does not pay for the disk.
    seconds "$set" read --bytes >/dev/null
    for ((round = 1; round <= rounds; ++round)); do
        times[$set.read]+="$(seconds "$set" read --bytes) "
        times[$set.mbox]+="$(seconds "$set" export --mbox) "
        rm -rf "$work/Maildir" "$work/copy"
        times[$set.maildir]+="$(seconds "$set" export --maildir "$work/Maildir") "
        start=$EPOCHREALTIME
        cp -r "$work/$set" "$work/copy"
        end=$EPOCHREALTIME
        times[$set.copy]+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", e - s }') "
    done
done
rm -rf "$work/Maildir" "$work/copy"

declare -A m=()
for key in "${!times[@]}"; do
    m[$key]=$(median <<<"${times[$key]}")
done
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

echo "medians of $rounds interleaved rounds, seconds; ratios over read --bytes"
echo "set                              read   export --mbox  ratio  --maildir  ratio   cp -r"
for set in small large; do
    [ "$set" = small ] && what="40,658 letters, about 100 MB" || what="200 letters of 512 KB"
    printf '%-32s %7s  %13s  %5sx  %9s  %5sx  %6s\n' "$what" "${m[$set.read]}" \
        "${m[$set.mbox]}" "$(ratio "${m[$set.mbox]}" "${m[$set.read]}")" \
        "${m[$set.maildir]}" "$(ratio "${m[$set.maildir]}" "${m[$set.read]}")" "${m[$set.copy]}"
done
echo "export --maildir / cp -r of the same files:" \
    "$(ratio "${m[small.maildir]}" "${m[small.copy]}")x small letters," \
    "$(ratio "${m[large.maildir]}" "${m[large.copy]}")x large letters"
echo "postlyne-letter export / read --bytes:" \
    "--mbox $(ratio "${m[small.mbox]}" "${m[small.read]}")x small," \
    "$(ratio "${m[large.mbox]}" "${m[large.read]}")x large;" \
    "--maildir $(ratio "${m[small.maildir]}" "${m[small.read]}")x small," \
    "$(ratio "${m[large.maildir]}" "${m[large.read]}")x large"
