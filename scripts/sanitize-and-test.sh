#!/bin/sh
# The whole suite once more, built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (float-cast overflow included, every finding fatal), with
# the fuzz targets; then each fuzz target for a short fixed time from its seed corpus.
#   sh scripts/sanitize-and-test.sh [ctest arguments...]
# The build goes to $POSTLYNE_SANITIZE_BUILD_DIR (build-sanitize/ of the checkout by
# default); $POSTLYNE_FUZZ_SECONDS sets the time of each fuzz target (45 by default,
# 0 to leave the fuzzing out). The tests under Wine run too: the Wine helpers are
# MinGW programs and are built as in the normal build.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"
SANITIZE_BUILD="${POSTLYNE_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
FUZZ_SECONDS="${POSTLYNE_FUZZ_SECONDS:-45}"

install_missing_packages
cmake -S "$ROOT" -B "$SANITIZE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPOSTLYNE_SANITIZE=ON -DPOSTLYNE_FUZZ=ON
cmake --build "$SANITIZE_BUILD" -j"$(nproc)"

# Leaks are looked for at every exit; scripts/lsan.supp holds the one known leak.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# The sanitizers print the stack of a fault themselves; QtTest's debugger would only stall.
export QTEST_DISABLE_STACK_DUMP=1
(
    cd "$SANITIZE_BUILD"
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        ctest --output-on-failure -j"$(nproc)" --timeout 900 "$@"
)

if [ "$FUZZ_SECONDS" -gt 0 ]; then
    sh "$ROOT/scripts/fuzz.sh" -b "$SANITIZE_BUILD" -t "$FUZZ_SECONDS"
fi
