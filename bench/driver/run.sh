#!/bin/sh
# The key player beside its floor. $1: the build directory (default: build/ of
# this checkout); more arguments go to bench_driver (the number of rounds).
# The last line carries the ratio.
here=$(dirname "$0")
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
exec "$build/bench/driver/bench_driver" "$@"
