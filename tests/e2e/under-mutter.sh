#!/bin/sh
# Runs a test program on the X display of a headless GNOME desktop: mutter as the
# Wayland compositor, its Xwayland as the display, which the X tests take through
# POSTLYNE_TEST_DISPLAY instead of starting an Xvfb of their own. Ends with the
# program's status, or with 77 (skipped) where mutter or Xwayland is missing.
#
#   sh tests/e2e/under-mutter.sh PROGRAM [ARGUMENT...]
set -u
for tool in mutter Xwayland dbus-run-session; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (Debian: apt-get install mutter xwayland)"
        exit 77
    fi
done
runtime=$(mktemp -d "${TMPDIR:-/tmp}/postlyne-mutter.XXXXXX") || exit 1
chmod 700 "$runtime"

# mutter starts the command once its Xwayland is up, with DISPLAY, XAUTHORITY
# and WAYLAND_DISPLAY set, and ends when it ends; its own output is noise except
# when it fails to start. The process ids are kept, so that a run stopped from
# outside (ctest's timeout) ends the test and the compositor as well.
cat >"$runtime/session.sh" <<'SESSION'
mutter --headless --wayland --virtual-monitor 1280x1024 --wayland-display postlyne-test -- \
    sh "$POSTLYNE_MUTTER_RUNTIME/test.sh" "$@" &
echo $! >"$POSTLYNE_MUTTER_RUNTIME/mutter.pid"
wait $!
SESSION
cat >"$runtime/test.sh" <<'TEST'
POSTLYNE_TEST_DISPLAY="$DISPLAY" "$@" >"$POSTLYNE_MUTTER_RUNTIME/test.log" 2>&1 &
echo $! >"$POSTLYNE_MUTTER_RUNTIME/test.pid"
wait $!
echo $? >"$POSTLYNE_MUTTER_RUNTIME/status"
TEST
export POSTLYNE_MUTTER_RUNTIME="$runtime"
stop() {
    for pid in "$runtime/test.pid" "$runtime/mutter.pid"; do
        [ -f "$pid" ] && kill "$(cat "$pid")" 2>/dev/null
    done
    rm -rf "$runtime"
}
trap stop EXIT
trap 'exit 143' INT TERM
XDG_RUNTIME_DIR="$runtime" dbus-run-session -- sh "$runtime/session.sh" "$@" \
    >"$runtime/mutter.log" 2>&1 &
wait $!

[ -f "$runtime/test.log" ] && cat "$runtime/test.log"
if [ ! -f "$runtime/status" ]; then
    echo "mutter did not run the test:"
    cat "$runtime/mutter.log"
    exit 1
fi
exit "$(cat "$runtime/status")"
