#!/bin/sh
# The installed program as a user meets it: the build is installed into a staging folder,
# what was installed is checked by the desktop's own validators, and the staged postlyne
# is started on a fresh profile under an X server of its own with a window manager. The
# first run is gone through with keystrokes as a user types them: the welcome, the setup
# of the screen name with its client in a Wine prefix and the archive folder it offers,
# the main window. Then the first-run letter must lie in the user's own data folder, and
# F1 must open the installed help.
#
# install-smoke.sh BUILD-DIR [KEEP-DIR]; exit 77 when a tool it needs is missing.
set -eu
BUILD=$(cd "$1" && pwd)
KEEP=${2:-}
APP_ID=org.postlyne.Postlyne

for tool in Xvfb openbox xdotool xprop desktop-file-validate appstreamcli groff; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/postlyne-smoke.XXXXXX")
STAGE="$WORK/stage"
XVFB_PID=""
WM_PID=""
PROGRAM_PID=""
cleanup() {
    for pid in $PROGRAM_PID $WM_PID $XVFB_PID; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    if [ -n "$KEEP" ]; then
        mkdir -p "$KEEP" && cp -r "$WORK/." "$KEEP/"
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    if [ -n "$KEEP" ] && [ -n "$XVFB_PID" ] && command -v import >/dev/null 2>&1; then
        import -window root "$WORK/failure.png" 2>/dev/null || true
    fi
    exit 1
}

# 1. The install, as a package build makes it.
DESTDIR="$STAGE" "${CMAKE:-cmake}" --install "$BUILD" --prefix /usr >"$WORK/install.log" ||
    fail "cmake --install failed: $(cat "$WORK/install.log")"
(cd "$STAGE" && find . -type f | sort) >"$WORK/installed-files.txt"
echo "Installed files:"
cat "$WORK/installed-files.txt"
for file in usr/bin/postlyne usr/bin/postlyne-letter usr/share/postlyne/readme.txt \
    usr/share/postlyne/ply.hlp usr/share/postlyne/ply.qch \
    usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$APP_ID.svg \
    usr/share/icons/hicolor/48x48/apps/$APP_ID.png \
    usr/share/man/man1/postlyne.1.gz usr/share/man/man1/postlyne-letter.1.gz \
    usr/share/doc/postlyne/copyright usr/share/doc/postlyne/changelog.gz; do
    [ -f "$STAGE/$file" ] || fail "not installed: /$file"
done
# The export is built with GMime only; its manual page comes with it.
if [ -f "$STAGE/usr/bin/postlyne-letter-export" ]; then
    [ -f "$STAGE/usr/share/man/man1/postlyne-letter-export.1.gz" ] ||
        fail "not installed: the manual page of postlyne-letter-export"
fi

# 2. The desktop's validators, and the manual pages without a roff warning.
desktop-file-validate "$STAGE/usr/share/applications/$APP_ID.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$STAGE/usr/share/metainfo/$APP_ID.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"
for page in "$STAGE"/usr/share/man/man1/*.1.gz; do
    warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# 3. A fresh profile: no settings yet, and a Wine prefix with the client's program file
# for the setup to find.
CLIENT="$WORK/home/.wine/drive_c/WAOL"
# The archive folder the setup offers "Guest": one of the name's own in the user's data folder.
USER_DATA="$WORK/home/.local/share/postlyne/guest"
mkdir -p "$WORK/home" "$WORK/config" "$CLIENT"
printf '#!/bin/sh\n' >"$CLIENT/waol.exe"
chmod +x "$CLIENT/waol.exe"

# Xvfb picks a free display number itself and reports it, so that servers started at
# the same time by other tests never race for one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
i=0
until [ -s "$WORK/display" ]; do
    i=$((i + 1))
    [ $i -lt 100 ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$WORK/display")"
i=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -lt 100 ] || fail "Xvfb did not answer: $(cat "$WORK/xvfb.log")"
    sleep 0.1
done
HOME="$WORK/home" openbox >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
# A window mapped while the window manager is still taking over the screen may never be
# shown: the program starts once the manager has announced itself on the root window.
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    i=$((i + 1))
    [ $i -lt 100 ] || fail "openbox did not start: $(cat "$WORK/openbox.log")"
    sleep 0.1
done

unset QT_QPA_PLATFORM POSTLYNE_QUIT_WHEN_IDLE
(cd "$WORK" && exec env -u WINEPREFIX HOME="$WORK/home" POSTLYNE_CONFIG_DIR="$WORK/config" \
    XDG_DATA_DIRS=/nonexistent XDG_DATA_HOME="$WORK/home/.local/share" \
    "$STAGE/usr/bin/postlyne" Guest >"$WORK/postlyne.log" 2>&1) &
PROGRAM_PID=$!

# The id of a shown window whose whole caption is $1, waited for. A search that meets a
# window while it is being made or destroyed fails and is tried again.
find_window() {
    i=0
    until id=$(xdotool search --limit 1 --onlyvisible --name "^$1\$" 2>/dev/null) && [ -n "$id" ]; do
        i=$((i + 1))
        [ $i -lt 200 ] || return 1
        sleep 0.1
    done
    echo "$id"
}
# Waits for the window with the caption $1, makes it the active one and gives it a moment
# to put its focus on a control; prints its id.
activate() {
    id=$(find_window "$1") || fail "no window \"$1\" (windows: $(window_names))"
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 0.5
    echo "$id"
}
# Sends the keys $2... to the window with the caption $1 until that window has gone: a
# window that has just been mapped may not take its first key yet.
close_with() {
    caption=$1
    shift
    id=$(activate "$caption") || exit 1
    for attempt in 1 2 3 4 5 6; do
        xdotool key --clearmodifiers "$@"
        for wait in 1 2 3 4 5 6 7 8 9 10; do
            xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | grep -qx "$id" || return 0
            sleep 0.1
        done
        xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    done
    fail "the window \"$caption\" did not close on $*"
}
window_names() {
    xdotool search --onlyvisible --name . 2>/dev/null | while read -r id; do
        printf '"%s" ' "$(xdotool getwindowname "$id")"
    done
}
# Keys to the active window; a pause lets a list's type-ahead search start afresh.
keys() {
    xdotool key --clearmodifiers "$@"
    sleep 0.5
}
type_text() {
    xdotool type --delay 20 "$1"
    sleep 0.5
}

# The welcome box, then the setup with the name from the command line.
close_with 'Postlyne! Message' Return
activate 'Setup Postlyne!' >/dev/null
keys alt+a
# The setup of "Guest": the installed data folder is no place for letters, so the client's
# list starts in drive C of the Wine prefix and the archive list on a folder of the name's
# own in the user's data folder. The user opens the client's folder there (typing a name
# highlights that entry; Enter opens it) and keeps the archive folder offered.
activate 'Guest' >/dev/null
if [ -n "$KEEP" ] && command -v import >/dev/null 2>&1; then
    import -window root "$WORK/user-setup.png" || true
fi
keys alt+l
type_text WAOL
keys Return
close_with 'Guest' Return
activate 'Setup Postlyne!' >/dev/null
keys alt+o
# "Adding/Updating user choices for Guest to Postlyne! Quit Setup?"
close_with 'Postlyne! Message' y
activate 'Postlyne! - Guest' >/dev/null

# The folders stored for Guest: the client's in the prefix, the archive the user's own,
# readable by its owner only.
grep -qxF "program path=$CLIENT" "$WORK/config/postlyne.ini" ||
    fail "the client's folder stored is not $CLIENT: $(cat "$WORK/config/postlyne.ini")"
grep -qxF "archive path=$USER_DATA" "$WORK/config/postlyne.ini" ||
    fail "the archive folder stored is not $USER_DATA: $(cat "$WORK/config/postlyne.ini")"
for made in "$USER_DATA" "$(dirname "$USER_DATA")"; do
    [ "$(stat -c %a "$made")" = 700 ] || fail "$made is open to others: $(stat -c %A "$made")"
done

# The first-run letter: the start-up has taken it in as this session's mail and put the
# screen name into its "To:" line, so its subject line and its text must be those of the
# installed readme.txt.
i=0
until ls "$USER_DATA"/*.bby >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -lt 100 ] || fail "no letter in the archive folder after the first run"
    sleep 0.1
done
letter=$(ls "$USER_DATA"/*.bby | head -n 1)
readme="$STAGE/usr/share/postlyne/readme.txt"
[ "$(head -n 1 "$letter" | tr -s ' \t' ' ')" = "$(head -n 1 "$readme" | tr -s ' \t' ' ')" ] ||
    fail "$(basename "$letter") does not have the subject of the installed first-run letter"
tail -n +5 "$readme" >"$WORK/expected-text"
tail -n +5 "$letter" >"$WORK/letter-text"
cmp -s -n "$(wc -c <"$WORK/expected-text")" "$WORK/expected-text" "$WORK/letter-text" ||
    fail "$(basename "$letter") does not have the text of the installed first-run letter"
echo "First-run letter: $(basename "$letter")"

# F1: the help window, over the installed help file, which the help engine keeps open.
activate 'Postlyne! - Guest' >/dev/null
keys F1
find_window 'Postlyne! Help' >/dev/null ||
    fail "F1 opened no help window"
i=0
until ls -l /proc/"$PROGRAM_PID"/fd 2>/dev/null |
    grep -q "$STAGE/usr/share/postlyne/ply.hlp"; do
    i=$((i + 1))
    [ $i -lt 100 ] || fail "the help window did not open the installed help file"
    sleep 0.1
done
echo "Help: opened $STAGE/usr/share/postlyne/ply.hlp"
if [ -n "$KEEP" ] && command -v import >/dev/null 2>&1; then
    import -window root "$WORK/screen.png" || true
fi
echo "install smoke test: 1 passed, 0 failed"
