#!/bin/sh
# Installs what is missing, builds Postlyne and runs the whole test suite headless: Qt's
# offscreen platform for the window tests, an Xvfb server for those that need real X.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"

install_missing_packages
POSTLYNE_CMAKE_OPTIONS="${POSTLYNE_CMAKE_OPTIONS:-} -DPOSTLYNE_WARNINGS_AS_ERRORS=ON"
build_postlyne
"$ROOT/scripts/check-code.sh" "$BUILD"

cd "$BUILD"
export QT_QPA_PLATFORM=offscreen
# Tests that talk to an X server get one here; the others ignore it.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
