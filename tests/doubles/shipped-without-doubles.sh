#!/bin/sh
# The shipped programs hold none of the test doubles: no symbol of theirs names a class or
# struct that a header of the doubles' folder declares, so a double that production code
# came to need again shows up here, and so does a new double left in src/.
#
# shipped-without-doubles.sh DOUBLES-DIR PROGRAM...; exit 77 when nm is missing.
set -eu
DOUBLES=$1
shift

if ! command -v nm >/dev/null 2>&1; then
    echo "SKIP: nm is not installed"
    exit 77
fi

names=$(sed -n 's/^\(class\|struct\) \([A-Za-z_][A-Za-z0-9_]*\).*/\2/p' "$DOUBLES"/*.h | sort -u)
if [ -z "$names" ]; then
    echo "No class of a test double found in $DOUBLES" >&2
    exit 1
fi
pattern="(^|[^A-Za-z0-9_])($(echo $names | tr ' ' '|'))([^A-Za-z0-9_]|$)"

status=0
for program in "$@"; do
    symbols=$(nm -C "$program" 2>/dev/null || true)
    if [ -z "$symbols" ]; then
        echo "SKIP: $program has no symbol table (stripped)"
        exit 77
    fi
    found=$(printf '%s\n' "$symbols" | grep -E "$pattern" || true)
    if [ -n "$found" ]; then
        echo "$program holds $(printf '%s\n' "$found" | wc -l) symbols of test doubles:" >&2
        printf '%s\n' "$found" | head -n 20 >&2
        status=1
    else
        echo "$program: no test double"
    fi
done
exit $status
