#!/bin/sh
# The checks the repository's tooling declares: every C++ file laid out by .clang-format,
# and the program's sources clean under the checks of .clang-tidy. Needs a build directory
# configured with CMAKE_EXPORT_COMPILE_COMMANDS (build_postlyne does that).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="${1:-${POSTLYNE_BUILD_DIR:-$ROOT/build}}"
cd "$ROOT"

status=0
echo "Checking the layout against .clang-format"
unformatted=$(git ls-files '*.cpp' '*.h' | while read -r f; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$unformatted" ]; then
    echo "These files differ from .clang-format (run clang-format -i on them):" >&2
    echo "$unformatted" >&2
    status=1
fi

echo "Checking the program's sources with clang-tidy"
# The Wine helper is a Win32 program, built by MinGW, outside the compile database.
if ! git ls-files 'src/*.cpp' | grep -v '/wine/helper/' \
    | xargs -P "$(nproc)" -n 4 clang-tidy -p "$BUILD" --quiet; then
    echo "clang-tidy found problems in the program's sources." >&2
    status=1
fi

# The program-wide mutable state stays small: .clang-tidy rejects every non-const global,
# and each one that is allowed to stay says so where it is defined. Their number may not grow.
MaxGlobals=30
globals=$(git grep -c -E 'NOLINT[A-Z]*\([^)]*cppcoreguidelines-avoid-non-const-global-variables' -- src \
    | awk -F: '{ n += $2 } END { print n + 0 }')
echo "Program-wide mutable variables allowed in src/: $globals (at most $MaxGlobals)"
if [ "$globals" -gt "$MaxGlobals" ]; then
    echo "More than $MaxGlobals program-wide mutable variables in src/; give the new ones an owner." >&2
    status=1
fi
exit $status
