#!/bin/sh
# The Debian package of this build: made by CPack into a folder of its own, listed, and
# checked by lintian, which must find no error and no warning.
#
# deb-package.sh BUILD-DIR [OUTPUT-DIR]; exit 77 when a tool it needs is missing.
set -eu
BUILD=$(cd "$1" && pwd)
CPACK=${CPACK:-cpack}
for tool in "$CPACK" dpkg-deb dpkg-shlibdeps lintian; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

if [ -n "${2:-}" ]; then
    OUT=$2
    mkdir -p "$OUT"
else
    OUT=$(mktemp -d "${TMPDIR:-/tmp}/postlyne-deb.XXXXXX")
    trap 'rm -rf "$OUT"' EXIT
fi
"$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 || {
    cat "$OUT/cpack.log"
    echo "FAIL: cpack could not make the package"
    exit 1
}
deb=$(ls "$OUT"/postlyne_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
# Lintian says it would rather not run as root; that is all it says about root.
lintian --fail-on error,warning --info "$deb" 2>&1 | grep -v 'running with root privileges' || true
if ! lintian --fail-on error,warning "$deb" >/dev/null 2>&1; then
    echo "FAIL: lintian finds errors or warnings in $(basename "$deb")"
    exit 1
fi
echo "deb package: 1 passed, 0 failed"
