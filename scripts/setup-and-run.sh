#!/bin/sh
# Installs what is missing, builds Postlyne and starts it on the demo profile as "Guest".
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"

install_missing_packages
build_postlyne
make_demo_profile

if [ -z "${DISPLAY:-}" ]; then
    echo "Built in $BUILD. There is no X display (DISPLAY is empty) to show Postlyne on." >&2
    exit 1
fi
echo "Starting Postlyne with the settings in $DEMO/config"
POSTLYNE_CONFIG_DIR="$DEMO/config" exec "$BUILD/src/postlyne" Guest
