#!/bin/sh
# The window question to the Wine helper beside its floor; the ratio is the last line.
BUILD="${1:-$(dirname "$0")/../../build}"
exec "$BUILD/bench/wine/bench_wine" "${2:-2000}"
