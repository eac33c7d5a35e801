#!/bin/sh
# Postlyne started in a Wayland session as a user starts it, with no
# QT_QPA_PLATFORM: its windows must come up on the X display (Xwayland), beside
# the client's, and not as Wayland windows. Run under under-mutter.sh.
#
#   sh tests/e2e/start-on-wayland.sh POSTLYNE
set -u
postlyne=$1
if [ -z "${WAYLAND_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "SKIP: needs a Wayland session with Xwayland"
    exit 77
fi
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }
config=$(mktemp -d "${TMPDIR:-/tmp}/postlyne-wayland.XXXXXX") || exit 1
trap 'rm -rf "$config"' EXIT
# A new settings directory: the start-up asks for a screen name in a window. The
# session is a Wayland one as KDE's sets it, where Qt would choose Wayland itself.
env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE \
    POSTLYNE_CONFIG_DIR="$config" "$postlyne" &
pid=$!
found=""
tries=0
while [ $tries -lt 100 ] && kill -0 $pid 2>/dev/null; do
    found=$(xdotool search --onlyvisible --class '^postlyne$' 2>/dev/null | head -n 1)
    [ -n "$found" ] && break
    tries=$((tries + 1))
    sleep 0.1
done
kill $pid 2>/dev/null
wait $pid 2>/dev/null
if [ -z "$found" ]; then
    echo "FAIL: no window of Postlyne's on the X display $DISPLAY within 10 s"
    exit 1
fi
echo "PASS: Postlyne's window $found is on the X display $DISPLAY"
