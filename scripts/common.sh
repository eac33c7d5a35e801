# Shared by setup-and-run.sh and setup-and-test.sh: packages, build, demo profile.
# Sourced, not run; ROOT is the source tree.

BUILD="${POSTLYNE_BUILD_DIR:-$ROOT/build}"

# What a fresh Debian 12 needs to build, run and test Postlyne.
PACKAGES="cmake g++ ninja-build pkg-config qt6-base-dev qt6-tools-dev qt6-tools-dev-tools libqt6help6
xvfb xauth openbox libxtst-dev libxfixes-dev libx11-dev libx11-xcb-dev libxcb1-dev imagemagick strace clang-format clang-tidy
wine wine64 wine32:i386 fonts-wine g++-mingw-w64-x86-64 g++-mingw-w64-i686
qt6-svg-dev libqt6sql6-sqlite xdotool x11-utils groff-base desktop-file-utils appstream lintian dpkg-dev file"
# clang with its sanitizer and libFuzzer runtimes, for scripts/sanitize-and-test.sh.
PACKAGES="$PACKAGES clang libclang-rt-14-dev"

# The letter tool's export writes addresses with GMime and takes digests with libcrypto; its
# test reads the messages back with Python.
PACKAGES="$PACKAGES libgmime-3.0-dev libssl-dev python3"

# The end-of-session note goes over D-Bus (Qt's part is in qt6-base-dev); its test runs a
# private session bus of its own.
PACKAGES="$PACKAGES dbus-daemon"

install_missing_packages() {
    missing=""
    for p in $PACKAGES; do
        dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii' || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    if [ "$(id -u)" -eq 0 ]; then
        SUDO=""
    elif command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "These packages are missing and neither root nor sudo is available:$missing" >&2
        exit 1
    fi
    # A client built for 16 or 32 bits runs under Wine's 32-bit half, which comes from
    # Debian's i386 architecture.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    $SUDO apt-get update
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
}

# POSTLYNE_CMAKE_OPTIONS adds options to the configuration (CI fails on warnings with it).
build_postlyne() {
    # shellcheck disable=SC2086
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${POSTLYNE_CMAKE_OPTIONS:-}
    cmake --build "$BUILD" -j"$(nproc)" "$@"
}

# A ready profile under the build tree: its own settings directory and archive directory,
# the screen name "Guest", and the stand-in client of the build as the client program.
# An existing profile is kept, so that what the user changed survives the next start.
# A new one starts as a first run does: the first-run letter waits in the archive directory
# as a letter kept for the next session, and the read window opens on it.
make_demo_profile() {
    DEMO="$BUILD/demo"
    mkdir -p "$DEMO/config" "$DEMO/archive"
    chmod 700 "$DEMO/config"
    if [ ! -f "$DEMO/config/postlyne.ini" ]; then
        (umask 077; cat > "$DEMO/config/postlyne.ini") <<INI
[Users]
ScreenName1=Guest

[Guest]
program path=$BUILD/tools/waol
auto logon=false
archive incoming=true
archive outgoing=true
archive path=$DEMO/archive
incoming archive=inmail.txt
outgoing archive=outmail.txt
maximum archive size=30000
Online Buttons= 0
waol20= 0
INI
        # As the read window leaves it on a first run: addressed to the screen name.
        tab=$(printf '\t')
        sed "s/^To:${tab}Postlyne!/To:${tab}Guest/" "$ROOT/data/readme.txt" > "$DEMO/archive/~in\$n000.bby"
    fi
}
